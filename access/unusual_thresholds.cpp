/*
 * Edits the company's two unusual-bill thresholds, a factor and an amount over the usual, kept as
 * one settings row per company. load reads that row, or shows the defaults of unusual::Thresholds
 * when there is none, and remembers whether the row was there and its row_version. save checks
 * both boxes, then in one transaction either inserts the row or updates it only while its
 * row_version is still the one loaded. When nothing is written, the stored values are shown in
 * place of the typed ones, and after a good save load runs again to take up the new version.
 */
#include "access/unusual_thresholds.h"

#include "access/user_details.h"
#include "bills/unusual_store.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/entry_filters.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/record_version.h"
#include "core/session_context.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Held at namespace scope, so the screen's key table is registered at start-up, before any
// instance is opened; F5 and F9 are bound to the same actions in the constructor.
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmUnusualThresholds"), QStringLiteral("Unusual Bill Thresholds"),
     {
         {Qt::Key_F5, {}, QStringLiteral("Save"), QStringLiteral("CmSave")},
         {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
     }});

// Names the record in the message shown when a save writes nothing.
const QString kThresholds = QStringLiteral("thresholds");
}  // namespace

frmUnusualThresholds::frmUnusualThresholds()
{
    setWindowTitle(QStringLiteral("Unusual Bill Thresholds"));
    QLabel* title = makeTitle(this, QStringLiteral("Unusual Bill Thresholds"));
    TxFactor = makeBox(this, "TxFactor", 6);
    TxAbove = makeBox(this, "TxAbove", 14);
    AmountBox::attach(TxFactor, 6, 2);
    AmountBox::attach(TxAbove, 14, 2);
    CmSave = makeButton(this, "CmSave", QStringLiteral("Save - F5"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(title, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("A bill line is unusual when its amount is more than"), this), 1, 0, 1, 2);
    layout->addWidget(TxFactor, 2, 0);
    layout->addWidget(new QLabel(QStringLiteral("times the usual amount of its number (the median of its last six "
                                                "months with a bill)"),
                                 this),
                      2, 1);
    layout->addWidget(new QLabel(QStringLiteral("and more than"), this), 3, 0, 1, 2);
    layout->addWidget(TxAbove, 4, 0);
    layout->addWidget(new QLabel(QStringLiteral("over it."), this), 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmSave);
    buttons->addWidget(CmClose);
    layout->addLayout(buttons, 5, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    TxFactor->setMaximumWidth(90);
    TxAbove->setMaximumWidth(140);
    selectAllOnFocus({TxFactor, TxAbove});
    // Enter moves from the factor to the amount, and from the amount to Save.
    setEnterOrder({{TxFactor, TxAbove}, {TxAbove, CmSave}});
    connect(CmSave, &QPushButton::clicked, this, guardedSlot([this] { save(); }));
    connect(CmClose, &QPushButton::clicked, this, &frmUnusualThresholds::closeScreen);
    setFunctionKeys({
        {Qt::Key_F5, [this] { save(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });
    // The constructor already shows the stored values, so a screen opened by any route starts from
    // the database.
    guarded([this] { load(); });
}

frmUnusualThresholds* frmUnusualThresholds::openForAdministrator()
{
    if (!frmUserDetails::mayManageUsers()) {
        showInfo(QStringLiteral("Only administrators may change the thresholds of unusual bills.   "));
        return nullptr;
    }
    auto* screen = screens::show<frmUnusualThresholds>();
    // Loaded again after showing, so the boxes hold the stored values as of now and count as
    // unchanged, whatever they held before.
    screen->load();
    return screen;
}

void frmUnusualThresholds::load()
{
    Recordset rs = db().query(QStringLiteral("Select unusual_factor,unusual_above,row_version from "
                                             "corvina.acc_unusual_settings Where comp_code=?"),
                              {session().compCode});
    // Whether a row was found decides between insert and update in save.
    stored_ = !rs.eof();
    const unusual::Thresholds defaults;
    TxFactor->setText(stored_ ? cellAmountText(rs.text(0)) : QString::number(defaults.factor, 'f', 2));
    TxAbove->setText(stored_ ? cellAmountText(rs.text(1)) : centsText(defaults.above));
    // With no row the version is 0; it is only used by the update, which runs only when a row was
    // found.
    version_ = stored_ ? static_cast<int>(rs.integer(2)) : 0;
    // The values just filled in are not counted as unsaved input when the screen is closed.
    markEntryClean();
    TxFactor->setFocus();
}

bool frmUnusualThresholds::save()
{
    const std::optional<double> factor = readAmount(TxFactor->text());
    const std::optional<double> above = readAmount(TxAbove->text());
    // A factor below 1 is refused, as is text that does not read as an amount; e.g. 0.50 would
    // mark lines smaller than their usual amount.
    if (!factor || *factor < 1) {
        showCritical(QStringLiteral("The factor must be 1.00 or more.   "));
        TxFactor->setFocus();
        return false;
    }
    // For the amount only readability is checked, not a range.
    if (!above) {
        showCritical(QStringLiteral("Please enter the amount over the usual.   "));
        TxAbove->setFocus();
        return false;
    }
    const auto& s = session();
    const QDateTime now = QDateTime::currentDateTime();
    // Shared by both statements: factor, amount, user, date and time, in the order of their
    // placeholders, with the company code and, for the update, the version appended.
    const Params values{amountText(*factor), amountText(*above), sessionUserNumber(), dates::auditDate(now.date()),
                        dates::auditTime(now.time())};
    long long written = 0;
    const bool saved = saveInTransaction(
        db(),
        [&] {
            // Insert ignore leaves a row inserted meanwhile by another workstation untouched and
            // gives 0 written rows, which is reported below.
            if (!stored_) {
                // Saved first by another workstation: theirs stands.
                written = db().execute(QStringLiteral("Insert ignore into corvina.acc_unusual_settings (unusual_factor,"
                                                      "unusual_above,modified_by,modified_date,modified_time,comp_code) "
                                                      "Values(?,?,?,?,?,?)"),
                                       values + Params{s.compCode});
                return;
            }
            // Matches only while the row still has the loaded version: loaded 4, and another save
            // has made it 5, then no row changes and written stays 0.
            written = db().execute(QStringLiteral("Update corvina.acc_unusual_settings Set unusual_factor=?,unusual_above=?,"
                                                  "modified_by=?,modified_date=?,modified_time=?,row_version=row_version+1 "
                                                  "Where comp_code=? and row_version=?"),
                                   values + Params{s.compCode, version_});
        },
        {},
        [&] {
            // The check after the write compares the row's modified stamp with this save's time
            // and the version it should have left: version_ + 1 after an update, 0 after an
            // insert.
            return standsAsStamped(QStringLiteral("corvina.acc_unusual_settings"), QStringLiteral("comp_code=?"),
                                   {s.compCode}, Stamp::Modified, now, stored_ ? version_ + 1 : 0);
        });
    if (!saved)
        return false;
    // Whether the row was saved elsewhere first or changed since it was loaded, the typed values
    // give way to the stored ones and the save counts as failed.
    if (written < 1) {
        // Nothing was written: what is stored now is shown.
        showInfo(notWrittenText(QStringLiteral("corvina.acc_unusual_settings"), QStringLiteral("t.comp_code=?"),
                                {s.compCode}, kThresholds,
                                QStringLiteral("Yours were not saved; the stored thresholds are shown now."), kNotSaved));
        load();
        return false;
    }
    // The reload takes up the new row_version; without it a second save from the same screen would
    // match no row.
    load();
    announce(QStringLiteral("Thresholds saved"));
    return true;
}
