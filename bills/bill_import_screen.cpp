/*
 * Reads a provider's bill file on a worker thread and lets the clerk choose the sheet, the heading
 * row and the number, amount and bill-number columns. It previews the result as matched lines,
 * lines not billed and known numbers without a line. readFile fills table_, guesses mapping_ and
 * fills the choice boxes through fillChoices. buildPreview then turns table_, mapping_ and
 * numbers_ into preview_, and the three PreviewList models read preview_ in place each time
 * showPreview runs. Each change of a choice goes through takeChoices and rebuilds the preview,
 * while filling_ stops box refills from re-entering. startFor must run first to set entry_,
 * provider_ and month_, which accept needs to hand the matched lines to the bill entry screen.
 */
#include "bills/bill_import_screen.h"

#include "bills/bill_entry.h"
#include "bills/bill_lines_grid.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/error_log.h"
#include "core/export_file.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/platform.h"
#include "widgets/report_sheet.h"
#include "widgets/sheet_export.h"
#include "widgets/sheet_styles.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>

using namespace bill_import;

namespace {
// Registers the screen's function keys with their captions and the buttons they stand for; only F5
// carries an extra hint telling that accepting does not store the bill.
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmBillImport"), QStringLiteral("Import Bill File"),
     {
         {Qt::Key_F4, {}, QStringLiteral("Choose the file"), QStringLiteral("CmChoose")},
         {Qt::Key_F5, {}, QStringLiteral("Accept"), QStringLiteral("CmAccept"), false,
          QStringLiteral("Puts the matched lines on the bill; the bill is stored when it is saved there")},
         {Qt::Key_F6, {}, QStringLiteral("Export the lines not billed"), QStringLiteral("CmExport")},
         {Qt::Key_F8, {}, QStringLiteral("Stop reading"), QStringLiteral("CmStop")},
         {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
     }});

// Reading shows its progress once it has taken this long.
constexpr int kQuietMs = 500;

// Shown by accept when no preview exists and no no-data reason explains why.
const QString kNoPreview = QStringLiteral("There is nothing to accept: choose the provider's bill file first (F4).");
// Shown by accept when entry_ is unset or no longer takes an import for this provider and month.
const QString kBillGone = QStringLiteral(
    "The bill this file was read for is no longer being entered. Press F7 on the bill again.");

// Turns a zero-based column index into spreadsheet letters, base 26 without a zero digit. Example:
// column 27 gives n = 28, so 'B' is prepended, then n = 1 gives 'A', which yields "AB". Column 25
// gives "Z" and column 26 gives "AA".
QString columnLetter(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar('A' + (n - 1) % 26));
    return letters;
}

QString amountText(Cents cents) { return centsText(cents); }

}  // namespace

// One list of the preview, read from the preview itself: a long file's lines
// are not copied a second time for the screen.
class PreviewList : public QAbstractTableModel {
public:
    // Picks both the vector of the preview that is listed and the column set used for it.
    enum class Kind { Matched, NotBilled, WithoutLine };
    // The width in characters serves the view, multiplied by the width of '0', and the sheet,
    // multiplied by 256. The amount flag gives right alignment, two-decimal display and the number
    // style in the sheet.
    struct Column {
        QString heading;
        int width;  // characters
        bool amount;
    };

    PreviewList(Kind kind, QObject* parent) : QAbstractTableModel(parent), kind_(kind) {}

    // Keeps only the pointer, not a copy. The screen calls this again through showPreview after
    // every change to its preview_, and the reset makes attached views ask for rows and cells
    // anew.
    void show(const Preview* preview)
    {
        beginResetModel();
        preview_ = preview;
        endResetModel();
    }

    const QVector<Column>& columns() const
    {
        // The order of each set must match the cases in value(), which picks cells by column
        // index.
        static const QVector<Column> matched = {
            {QStringLiteral("Row"), 6, false},       {QStringLiteral("Number"), 14, false},
            {QStringLiteral("Name"), 28, false},     {QStringLiteral("Bill No"), 12, false},
            {QStringLiteral("Bill Amt"), 12, true},  {QStringLiteral("Deduct"), 7, false},
            {QStringLiteral("Cug"), 10, true},       {QStringLiteral("Allowance"), 10, true},
            {QStringLiteral("Sal Ded."), 10, true}};
        static const QVector<Column> notBilled = {
            {QStringLiteral("Row"), 6, false},   {QStringLiteral("Number"), 18, false},
            {QStringLiteral("Amount"), 12, true}, {QStringLiteral("Reason"), 28, false},
            {QStringLiteral("Detail"), 16, false}};
        static const QVector<Column> withoutLine = {{QStringLiteral("Number"), 16, false},
                                                    {QStringLiteral("Name"), 36, false}};
        return kind_ == Kind::Matched ? matched : kind_ == Kind::NotBilled ? notBilled : withoutLine;
    }

    // A flat table: child indexes have no rows, and without a preview there are none either.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.isValid() || !preview_)
            return 0;
        switch (kind_) {
        case Kind::Matched: return static_cast<int>(preview_->matched.size());
        case Kind::NotBilled: return static_cast<int>(preview_->unmatched.size());
        case Kind::WithoutLine: return static_cast<int>(preview_->withoutLine.size());
        }
        return 0;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(columns().size());
    }

    // A cell as the workbook takes it: amounts and row numbers as numbers.
    QVariant value(int row, int column) const
    {
        // Column 0 is the number; any other column gives the holder's name, or an empty string
        // when the number has no holder.
        if (kind_ == Kind::WithoutLine) {
            const KnownNumber& k = preview_->withoutLine[row];
            return column == 0 ? k.tel_no : k.holder ? k.holder->emp_name : QString();
        }
        if (kind_ == Kind::NotBilled) {
            const FileLine& l = preview_->unmatched[row];
            switch (column) {
            case 0: return l.row;
            case 1: return l.numberText;
            // A line without an amount keeps the file's own text, since it has no number to show.
            // Otherwise the cents become units, e.g. 12345 becomes 123.45.
            case 2: return l.reason == Reason::NoAmount ? QVariant(l.amountText) : QVariant(l.amount / 100.0);
            case 3: return reasonText(l.reason);
            default: return l.detail;
            }
        }
        const FileLine& l = preview_->matched[row];
        const BillLine& b = l.line;
        switch (column) {
        case 0: return l.row;
        case 1: return b.trans_tel_no;
        case 2: return b.emp_name;
        case 3: return b.trans_bill_code;
        // Bill amounts are held as cell text. cellCents gives their hundredths, and dividing by
        // 100.0 gives units for the sheet.
        case 4: return cellCents(b.trans_bill_amt) / 100.0;
        case 5: return b.trans_sal_cut;
        case 6: return cellCents(b.trans_cug) / 100.0;
        case 7: return cellCents(b.trans_allowance) / 100.0;
        default: return cellCents(b.trans_deduct_amt) / 100.0;
        }
    }

    // Amount columns are right aligned. Their double values are shown with two decimals, so 123.4
    // is shown as "123.40". Text in an amount column, such as a missing amount, passes through
    // unchanged.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !preview_)
            return {};
        const bool amount = columns()[index.column()].amount;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignVCenter | (amount ? Qt::AlignRight : Qt::AlignLeft));
        if (role != Qt::DisplayRole)
            return {};
        const QVariant v = value(index.row(), index.column());
        return amount && v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString();
    }

    // Row headers count from 1; column headings come from the kind's column set, and an index out
    // of range gives an empty heading.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return columns().value(section).heading;
        return section + 1;
    }

    // The list as a sheet, for the workbook.
    void fillSheet(ReportSheet& sheet) const
    {
        const SheetStyle heading = sheetstyles::heading();
        const SheetStyle body = sheetstyles::body(9, true);
        SheetStyle amount = sheetstyles::body(9);
        amount.numberFormat = QStringLiteral("0.00");
        sheet.beginFill();
        const QVector<Column>& cols = columns();
        for (int c = 0; c < cols.size(); ++c) {
            sheet.setText(1, c + 1, cols[c].heading);
            sheet.setStyle(1, c + 1, heading);
            sheet.setSheetColumnWidth(c + 1, cols[c].width * 256);
        }
        sheet.setLastColumn(static_cast<int>(cols.size()));
        for (int r = 0; r < rowCount(); ++r)
            for (int c = 0; c < cols.size(); ++c) {
                const QVariant v = value(r, c);
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
                    sheet.setNumber(r + 2, c + 1, v.toDouble());
                else
                    sheet.setText(r + 2, c + 1, v.toString());
                // Cells in amount columns take the "0.00" format whether they hold a number or the
                // text of a missing amount.
                sheet.setStyle(r + 2, c + 1, cols[c].amount ? amount : body);
            }
        sheet.endFill();
    }

private:
    Kind kind_;
    const Preview* preview_ = nullptr;
};

namespace {
// Builds a read-only list that selects whole rows. Rows are the font height plus 6 pixels tall,
// and each column is its character width times the width of '0', plus 8 pixels.
QTableView* makeList(QWidget* parent, const char* name, PreviewList* model)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    const QFontMetrics metrics = view->fontMetrics();
    for (int c = 0; c < model->columns().size(); ++c)
        view->setColumnWidth(c, metrics.horizontalAdvance(QLatin1Char('0')) * model->columns()[c].width + 8);
    return view;
}
}  // namespace

frmBillImport::frmBillImport()
{
    setWindowTitle(QStringLiteral("Import Bill File"));
    QLabel* heading = makeTitle(this, QStringLiteral("Import Bill File"));
    LbBill = new QLabel(this);
    LbBill->setObjectName(QStringLiteral("LbBill"));
    TxFile = makeBox(this, "TxFile", 4096);
    CbSheet = new QComboBox(this);
    CbSheet->setObjectName(QStringLiteral("CbSheet"));
    SpHeaderRow = new QSpinBox(this);
    SpHeaderRow->setObjectName(QStringLiteral("SpHeaderRow"));
    // The spin box holds the heading row plus one, so its minimum of 0 means the file has no
    // heading row and shows "none".
    SpHeaderRow->setSpecialValueText(QStringLiteral("none"));
    CbNumber = new QComboBox(this);
    CbNumber->setObjectName(QStringLiteral("CbNumber"));
    CbAmount = new QComboBox(this);
    CbAmount->setObjectName(QStringLiteral("CbAmount"));
    CbCode = new QComboBox(this);
    CbCode->setObjectName(QStringLiteral("CbCode"));
    TxInvoiceTotal = makeBox(this, "TxInvoiceTotal", 20);
    TxInvoiceTotal->setAlignment(Qt::AlignRight);
    LbReconcile = new QLabel(this);
    LbReconcile->setObjectName(QStringLiteral("LbReconcile"));
    LbStatus = new QLabel(this);
    LbStatus->setObjectName(QStringLiteral("LbStatus"));
    LbStatus->setWordWrap(true);
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    matchedList_ = new PreviewList(PreviewList::Kind::Matched, this);
    notBilledList_ = new PreviewList(PreviewList::Kind::NotBilled, this);
    withoutLineList_ = new PreviewList(PreviewList::Kind::WithoutLine, this);
    GrMatched = makeList(this, "GrMatched", matchedList_);
    GrUnmatched = makeList(this, "GrUnmatched", notBilledList_);
    GrWithoutLine = makeList(this, "GrWithoutLine", withoutLineList_);
    // The tab captions are set by showPreview, together with the count of each list.
    Tabs->addTab(GrMatched, QString());
    Tabs->addTab(GrUnmatched, QString());
    Tabs->addTab(GrWithoutLine, QString());
    // Builds the sunken, right-aligned panels that showPreview fills with the totals.
    const auto total = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(110);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        return label;
    };
    LbFileTotal = total("LbFileTotal");
    LbMatchedTotal = total("LbMatchedTotal");
    LbUnmatchedTotal = total("LbUnmatchedTotal");
    LbDeduction = total("LbDeduction");
    LbCompanyShare = total("LbCompanyShare");
    PbReading = new QProgressBar(this);
    PbReading->setObjectName(QStringLiteral("PbReading"));
    // readFile sets the bar in percent from the reader's fraction done.
    PbReading->setRange(0, 100);
    PbReading->hide();
    CmChoose = makeButton(this, "CmChoose", QStringLiteral("Choose File - F4"));
    CmAccept = makeButton(this, "CmAccept", QStringLiteral("Accept - F5"));
    CmExport = makeButton(this, "CmExport", QStringLiteral("Export Not Billed - F6"));
    CmStop = makeButton(this, "CmStop", QStringLiteral("Stop - F8"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(LbBill);
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("File"), this), 0, 0);
    head->addWidget(TxFile, 0, 1, 1, 5);
    head->addWidget(CmChoose, 0, 6);
    head->addWidget(new QLabel(QStringLiteral("Sheet"), this), 1, 0);
    head->addWidget(CbSheet, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Headings in row"), this), 1, 2);
    head->addWidget(SpHeaderRow, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Number"), this), 2, 0);
    head->addWidget(CbNumber, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Amount"), this), 2, 2);
    head->addWidget(CbAmount, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("Bill No"), this), 2, 4);
    head->addWidget(CbCode, 2, 5);
    head->addWidget(new QLabel(QStringLiteral("Invoice total"), this), 3, 0);
    head->addWidget(TxInvoiceTotal, 3, 1);
    head->addWidget(LbReconcile, 3, 2, 1, 5);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);
    head->setColumnStretch(5, 1);
    layout->addLayout(head);
    layout->addWidget(LbStatus);
    layout->addWidget(Tabs, 1);
    auto* totals = new QHBoxLayout;
    const std::pair<const char*, QLabel*> totalLabels[] = {
        {"File total", LbFileTotal}, {"Matched", LbMatchedTotal}, {"Not billed", LbUnmatchedTotal},
        {"Salary deduction", LbDeduction}, {"Company's share", LbCompanyShare}};
    for (const auto& [caption, label] : totalLabels) {
        totals->addWidget(new QLabel(QString::fromLatin1(caption), this));
        totals->addWidget(label);
    }
    totals->addStretch();
    layout->addLayout(totals);
    layout->addWidget(PbReading);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmAccept, CmExport, CmStop, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    GrMatched->setMinimumSize(760, 260);
    selectAllOnFocus({TxFile, TxInvoiceTotal});

    setFunctionKeys({
        {Qt::Key_F4, [this] { chooseFile(); }},
        {Qt::Key_F5, [this] { accept(); }},
        {Qt::Key_F6, [this] { exportNotBilled(); }},
        {Qt::Key_F8, [this] { stopReading(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });
    // Enter in the file box reads the typed path, but never while a reading runs.
    setEnterOrder({
        {TxFile, TxFile,
         [this] {
             if (!reading_)
                 readFile(TxFile->text().trimmed());
             return false;
         }},
        {TxInvoiceTotal, CmAccept},
    });
    connect(CmChoose, &QPushButton::clicked, this, guardedSlot([this] { chooseFile(); }));
    connect(CmAccept, &QPushButton::clicked, this, guardedSlot([this] { accept(); }));
    connect(CmExport, &QPushButton::clicked, this, guardedSlot([this] { exportNotBilled(); }));
    connect(CmStop, &QPushButton::clicked, this, [this] { stopReading(); });
    connect(CmClose, &QPushButton::clicked, this, &frmBillImport::closeScreen);
    // Escape stops a reading under way and reports it as handled; with no reading, the lambda
    // returns false.
    addEscapeStop(this, [this] {
        if (!reading_)
            return false;
        stopReading();
        return true;
    });
    // activated fires only on a choice by the user. A new sheet is read from the file already
    // read, and the check on filling_ keeps box refills out.
    connect(CbSheet, &QComboBox::activated, this, [this](int index) {
        guarded([this, index] {
            if (!filling_ && !path_.isEmpty())
                readFile(path_, index);
        });
    });
    // currentIndexChanged also fires while fillChoices clears and refills the boxes; takeChoices
    // returns at once while filling_ is set.
    for (QComboBox* box : {CbNumber, CbAmount, CbCode})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { takeChoices(); }); });
    connect(SpHeaderRow, &QSpinBox::valueChanged, this, [this] { guarded([this] { takeChoices(); }); });
    // Only the reconciliation line is redrawn on each keystroke; the preview is not rebuilt.
    connect(TxInvoiceTotal, &QLineEdit::textChanged, this, [this] { showReconciliation(); });

    // The screen starts with an empty preview and all controls but Stop enabled.
    clearPreview();
    setReading(false);
}

QString frmBillImport::fileName() const { return QFileInfo(path_).fileName(); }

void frmBillImport::startFor(frmTelephoneExp* entry)
{
    const QString provider = entry->TxProviderCode->text().trimmed();
    const QDate month = entry->DtMonth->date();
    const QString billNo = entry->LbSerialNo->text().trimmed();
    // A file read for another bill is not offered to this one: its checks
    // (read before, billed elsewhere) were that bill's.
    const bool sameBill = entry == entry_ && billNo == billNo_ && provider == provider_
        && month.year() == month_.year() && month.month() == month_.month();
    entry_ = entry;
    billNo_ = billNo;
    // For another bill, everything read for the previous one is dropped, including the number
    // directory, so the next read loads it for this provider.
    if (!sameBill) {
        provider_ = provider;
        month_ = QDate(month.year(), month.month(), 1);
        numbers_.reset();
        table_ = {};
        path_.clear();
        sha_.clear();
        TxFile->clear();
        TxInvoiceTotal->clear();
        clearPreview();
        LbStatus->clear();
        readNote_.clear();
    }
    // The provider's name is taken afresh even for the same bill, since only the code, month and
    // bill number decide sameness.
    providerName_ = entry->TxProviderName->text().trimmed();
    LbBill->setText(QStringLiteral("Bill %1 of %2 (%3) for %4")
                        .arg(billNo_, providerName_, provider_, month_.toString(QStringLiteral("MMM-yyyy"))));
    // The numbers of the master as they stand now, and the bill's own lines
    // as they stand now, when the file is looked at again.
    if (sameBill && !table_.rows.isEmpty()) {
        numbers_ = bill_import_store::numberDirectory(provider_);
        buildPreview();
    }
    TxFile->setFocus();
}

// While reading, every input and button but Stop is disabled and focus goes to Stop. The progress
// bar is shown later by readFile's poll, and hidden here when reading ends.
void frmBillImport::setReading(bool reading)
{
    reading_ = reading;
    for (QWidget* w : std::initializer_list<QWidget*>{TxFile, CbSheet, SpHeaderRow, CbNumber, CbAmount, CbCode,
                                                      TxInvoiceTotal, CmChoose, CmAccept, CmExport, CmClose})
        w->setEnabled(!reading);
    CmStop->setEnabled(reading);
    if (!reading)
        PbReading->hide();
    settleFocus(reading ? static_cast<QWidget*>(CmStop) : nullptr);
}

void frmBillImport::chooseFile()
{
    if (reading_)
        return;
    // The dialog opens in the documents folder the first time, and afterwards in the folder of the
    // last file read.
    const QString folder = path_.isEmpty() ? documentsFolder() : QFileInfo(path_).absolutePath();
    const QString chosen = platform().chooseOpenFileName(
        QStringLiteral("Choose the provider's bill file"), folder,
        QStringLiteral("Bill files (*.xlsx *.xls *.ods *.csv *.txt) | *.xlsx;*.xls;*.ods;*.csv;*.txt"));
    if (chosen.isEmpty())
        return;
    TxFile->setText(chosen);
    readFile(chosen);
}

// Returns true only when a preview could be built. A stopped reading, a failed reading or a file
// without usable data returns false and leaves the previous table in place.
bool frmBillImport::readFile(const QString& path, int sheet)
{
    if (reading_)
        return false;
    if (path.trimmed().isEmpty()) {
        showInfo(QStringLiteral("Please choose the provider's bill file (F4), or type its path."));
        TxFile->setFocus();
        return false;
    }
    // Read on a thread of its own, so that the window takes keys (F8 stops it).
    struct Outcome {
        bill_file::Table table;
        QString sha;
        QString error;
        bool cancelled = false;
    } outcome;
    // Shared with the reader thread, which writes the fraction done and sets done last, so the
    // poll sees a finished outcome once done is true.
    std::atomic<double> share{0};
    std::atomic<bool> done{false};
    stop_ = false;
    setReading(true);
    // The thread captures locals by reference; they stay in scope until join below, which runs on
    // every path before they are touched again.
    std::thread reader([&] {
        try {
            outcome.table = bill_file::read(path, sheet, [&](double d) {
                share = d;
                // Answering false once stopReading has set stop_ is how a stop reaches the reader;
                // a stopped reading ends in the Cancelled case below.
                return !stop_.load();
            });
            // The file's SHA-256 is taken only after a full read and is what earlierImport and
            // takeImport are given.
            outcome.sha = bill_import_store::fileSha256(path);
        } catch (const bill_file::ReadError& e) {
            outcome.error = e.reason();
        } catch (const bill_file::Cancelled&) {
            outcome.cancelled = true;
        } catch (...) {
            // A library's own words say nothing to the clerk.
            outcome.error = QStringLiteral("The file could not be read.");
        }
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    QEventLoop wait;
    QTimer poll;
    // Every 20 ms the poll either ends the nested loop or, after kQuietMs, shows the progress: a
    // fraction of 0.37 shows as 37.
    connect(&poll, &QTimer::timeout, &wait, [&] {
        if (done) {
            wait.quit();
            return;
        }
        if (clock.elapsed() >= kQuietMs) {
            PbReading->show();
            PbReading->setValue(static_cast<int>(share * 100));
        }
    });
    poll.start(20);
    // A reading that ended before the loop starts needs no wait; otherwise the nested loop keeps
    // the window answering keys such as F8 and Escape.
    if (!done)
        wait.exec();
    reader.join();
    setReading(false);
    // Set by closeEvent during the reading. The result is dropped, and the close is queued so that
    // it runs after this call has returned.
    if (closeAfterReading_) {
        closeAfterReading_ = false;
        QTimer::singleShot(0, this, [this] { closeScreen(); });
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    if (outcome.cancelled) {
        LbStatus->setText(QStringLiteral("Reading %1 was stopped; nothing changed.").arg(name));
        TxFile->setFocus();
        return false;
    }
    if (!outcome.error.isEmpty()) {
        showWarning(QStringLiteral("The file \"%1\" cannot be imported: %2").arg(name, outcome.error));
        TxFile->setFocus();
        return false;
    }
    // Compared before path_ is overwritten. Another sheet of the same file keeps the typed invoice
    // total; a new file clears it.
    const bool sameFile = path == path_;
    table_ = std::move(outcome.table);
    path_ = path;
    sha_ = outcome.sha;
    // The number directory is loaded once per bill; startFor resets it for another bill and
    // reloads it for the same one.
    if (!numbers_)
        numbers_ = bill_import_store::numberDirectory(provider_);
    stored_ = bill_import_store::loadHeadings(provider_);
    // Another sheet of the same file keeps the clerk's invoice total.
    if (!sameFile)
        TxInvoiceTotal->clear();
    // The first guess of the columns draws on the headings stored for the provider and the
    // prefixes of its known numbers.
    mapping_ = guessMapping(table_.rows, stored_.headings, numbers_->prefixes());
    // Refilling the sheet box must not read the file again through its signal.
    filling_ = true;
    CbSheet->clear();
    CbSheet->addItems(table_.sheetNames);
    CbSheet->setCurrentIndex(sheet);
    filling_ = false;
    fillChoices();
    readNote_ = QStringLiteral("%1: %2 rows read.").arg(name).arg(table_.rows.size());
    QString warning;
    // An earlier import of the same file content for this provider only warns; the clerk may still
    // accept.
    if (const auto earlier = bill_import_store::earlierImport(provider_, sha_, billNo_)) {
        warning = QStringLiteral("This file was imported before for this provider, into bill %1 of %2 (unit %3).")
                      .arg(earlier->billNo, earlier->month.toString(QStringLiteral("MMM-yyyy")), earlier->unitCode);
        readNote_ += QLatin1Char(' ') + warning;
    }
    buildPreview();
    // The file is kept: the clerk may still choose the columns it has.
    if (!noDataReason_.isEmpty())
        showWarning(QStringLiteral("The file \"%1\" cannot be imported: %2 Choose its columns above if it has them.")
                        .arg(name, noDataReason_));
    else if (!warning.isEmpty())
        showWarning(warning + QStringLiteral(" Accept it only if that bill is to be billed again."));
    // Next comes the invoice total, then Enter accepts.
    if (preview_)
        TxInvoiceTotal->setFocus();
    else
        CbNumber->setFocus();
    return preview_.has_value();
}

// Lists one entry per column of the widest row, so a column that only some rows have can still be
// chosen.
void frmBillImport::fillChoices()
{
    filling_ = true;
    int columns = 0;
    for (const QStringList& row : table_.rows)
        columns = std::max(columns, static_cast<int>(row.size()));
    // Headings may be looked for in the first 50 rows at most, and never past the rows read.
    SpHeaderRow->setRange(0, std::max(0, std::min(static_cast<int>(table_.rows.size()), 50)));
    SpHeaderRow->setValue(mapping_.headerRow + 1);
    // Each column by its letter and its heading, or its first value below
    // the headings when it has none.
    const QStringList* headings = mapping_.headerRow >= 0 ? &table_.rows[mapping_.headerRow] : nullptr;
    QStringList names;
    for (int c = 0; c < columns; ++c) {
        QString caption = headings ? headings->value(c).trimmed() : QString();
        // A column without a heading takes its first non-empty value from up to 19 rows below the
        // heading row. With no heading row, for example, rows 1 to 19 of the file are tried.
        for (int r = mapping_.headerRow + 1; caption.isEmpty() && r < std::min<int>(table_.rows.size(), mapping_.headerRow + 20); ++r)
            caption = table_.rows[r].value(c).trimmed();
        names << QStringLiteral("%1  %2").arg(columnLetter(c), caption.left(40));
    }
    for (QComboBox* box : {CbNumber, CbAmount, CbCode}) {
        box->clear();
        // "(none)" sits first in the bill-number box only, so its index is the column plus one:
        // column C, index 2, is entry 3, and -1 is "(none)".
        if (box == CbCode)
            box->addItem(QStringLiteral("(none)"));
        box->addItems(names);
    }
    CbNumber->setCurrentIndex(mapping_.numberColumn);
    CbAmount->setCurrentIndex(mapping_.amountColumn);
    CbCode->setCurrentIndex(mapping_.codeColumn + 1);
    filling_ = false;
}

void frmBillImport::takeChoices()
{
    if (filling_ || table_.rows.isEmpty())
        return;
    // The spin box value 0 gives -1, which means no heading row.
    const int headerRow = SpHeaderRow->value() - 1;
    const bool headingsMoved = headerRow != mapping_.headerRow;
    mapping_.headerRow = headerRow;
    mapping_.numberColumn = CbNumber->currentIndex();
    mapping_.amountColumn = CbAmount->currentIndex();
    mapping_.codeColumn = CbCode->currentIndex() - 1;
    // The captions come from the heading row, so a new one needs the names refilled. fillChoices
    // then sets the boxes back from mapping_, which already holds the choices just read.
    if (headingsMoved)
        fillChoices();
    buildPreview();
}

void frmBillImport::clearPreview()
{
    preview_.reset();
    showPreview();
}

// makePreview throws NoData when the columns give nothing usable. The preview then stays empty and
// the reason is appended to the status, so accept can repeat it.
void frmBillImport::buildPreview()
{
    preview_.reset();
    noDataReason_.clear();
    if (!table_.rows.isEmpty() && numbers_) {
        try {
            preview_ = makePreview(table_.rows, mapping_, *numbers_);
            setAsideBilledElsewhere();
        } catch (const NoData& noData) {
            noDataReason_ = noData.reason;
        }
    }
    LbStatus->setText(noDataReason_.isEmpty() ? readNote_ : readNote_ + QLatin1Char(' ') + noDataReason_);
    showPreview();
}

// For a new bill ownBill is empty, so stored lines of every bill count; for an edited one, its own
// stored lines are left out.
void frmBillImport::setAsideBilledElsewhere()
{
    // An edited bill's own stored lines are no other bill's.
    const QString ownBill = entry_ && entry_->isEdit ? billNo_ : QString();
    bill_import_store::setAsideBilledElsewhere(*preview_, provider_, month_, ownBill);
}

void frmBillImport::showPreview()
{
    // The empty preview gives the tab counts 0 when nothing is shown, while the totals are blanked
    // instead of showing zeros.
    const Preview empty;
    const Preview& p = preview_ ? *preview_ : empty;
    for (PreviewList* list : {matchedList_, notBilledList_, withoutLineList_})
        list->show(preview_ ? &*preview_ : nullptr);
    Tabs->setTabText(0, QStringLiteral("Matched (%1)").arg(p.matched.size()));
    Tabs->setTabText(1, QStringLiteral("Not billed (%1)").arg(p.unmatched.size()));
    Tabs->setTabText(2, QStringLiteral("Numbers without a line (%1)").arg(p.withoutLine.size()));
    const bool shown = preview_.has_value();
    LbFileTotal->setText(shown ? amountText(p.fileTotal()) : QString());
    LbMatchedTotal->setText(shown ? amountText(p.matchedTotal) : QString());
    LbUnmatchedTotal->setText(shown ? amountText(p.unmatchedTotal) : QString());
    LbDeduction->setText(shown ? amountText(p.deduction) : QString());
    LbCompanyShare->setText(shown ? amountText(p.companyShare()) : QString());
    showReconciliation();
}

// Compares the file's total with the typed invoice total. It shows a prompt when nothing is typed,
// a red notice when the text is no amount, and otherwise the result in green or red.
void frmBillImport::showReconciliation()
{
    if (!preview_) {
        LbReconcile->clear();
        return;
    }
    const QString typed = TxInvoiceTotal->text().trimmed();
    if (typed.isEmpty()) {
        LbReconcile->setText(QStringLiteral("Type the invoice total of the paper bill to reconcile."));
        LbReconcile->setStyleSheet(QString());
        return;
    }
    const std::optional<Cents> invoice = bill_import::readAmount(typed);
    if (!invoice) {
        LbReconcile->setText(QStringLiteral("The invoice total is no amount."));
        LbReconcile->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
        return;
    }
    const Reconciliation r = reconcile(preview_->fileTotal(), *invoice);
    LbReconcile->setText(reconciliationText(r));
    LbReconcile->setStyleSheet(r.reconciles ? QStringLiteral("QLabel { color: darkgreen; font-weight: bold; }")
                                            : QStringLiteral("QLabel { color: red; font-weight: bold; }"));
}

// The checks run in order: a reading under way, no preview, the bill gone, then no matched line.
// Each one stops before anything reaches the bill.
void frmBillImport::accept()
{
    if (reading_)
        return;
    if (!preview_) {
        showInfo(noDataReason_.isEmpty() ? kNoPreview
                                         : QStringLiteral("There is nothing to accept: ") + noDataReason_);
        return;
    }
    if (!entry_ || !entry_->acceptsImport(provider_, month_)) {
        showInfo(kBillGone);
        return;
    }
    if (preview_->matched.isEmpty()) {
        showInfo(QStringLiteral("No line of the file is a number in use with this provider: there is nothing to "
                                "put on the bill."));
        return;
    }
    // Lines the bill has already: replaced by the file's, or the file's added
    // to them (its numbers already on the bill are then not billed again).
    const QVector<BillLine> existing = entry_->Lines->lines();
    bool replace = true;
    if (!existing.isEmpty()) {
        const int choice = platform().askChoice(
            QStringLiteral("The bill has %1 lines already. Replace them with the lines of the file, or add the "
                           "lines of the file to them?")
                .arg(existing.size()),
            programTitle(), {QStringLiteral("&Replace"), QStringLiteral("&Add")});
        // A negative choice means the question was dismissed, and nothing is put on the bill.
        if (choice < 0)
            return;
        replace = choice == 0;
    }
    // Stays 0 when replacing. When adding, it becomes the highest serial on the bill: a serial of
    // "7" gives 700 hundredths, which is 7.
    Cents lastSort = 0;
    if (!replace) {
        QStringList onBill;
        for (const BillLine& line : existing) {
            onBill << line.trans_tel_no;
            lastSort = std::max(lastSort, cellCents(line.trans_slno) / 100);
        }
        // Rebuilt with the numbers already on the bill, so those numbers leave the matched list
        // and the tabs and totals show what is really added.
        preview_ = makePreview(table_.rows, mapping_, *numbers_, onBill);
        setAsideBilledElsewhere();
        showPreview();
        if (preview_->matched.isEmpty()) {
            showInfo(QStringLiteral("Every number of the file that is in use with this provider is on the bill "
                                    "already: nothing was added."));
            return;
        }
    }
    // lastSort is passed to linesOf together with the rebuilt preview. The bill only takes the
    // lines here, with the remark about the lines not billed and the file's hash; it is stored
    // only when saved on the bill screen.
    const QVector<BillLine> lines = linesOf(*preview_, lastSort);
    entry_->takeImport(lines, replace, notBilledRemark(*preview_), sha_);
    const QString billed = QStringLiteral("%1 lines of %2 put on bill %3; save the bill there (F5).")
                               .arg(lines.size())
                               .arg(fileName(), billNo_);
    // The lines not billed stay in preview_, so F6 can still export them after accepting.
    const auto notBilled = preview_->unmatched.size();
    LbStatus->setText(notBilled == 0 ? billed
                      : notBilled == 1
                          ? billed + QStringLiteral(" The line not billed stays listed here (F6 exports it).")
                          : billed + QStringLiteral(" The %1 lines not billed stay listed here (F6 exports them).")
                                         .arg(notBilled));
    announce(billed);
    screens::present(entry_);
    // The columns map the provider's next file by themselves. The lines are
    // on the bill whatever happens here: a fault only costs that.
    try {
        // Saving may meet headings that another workstation stored after stored_ was loaded. Those
        // are kept and the clerk is told. Reloading stored_ either way makes the next save compare
        // against what the database now holds.
        if (!bill_import_store::saveHeadings(provider_, headingsOf(table_.rows, mapping_), stored_))
            showInfo(QStringLiteral("Another workstation saved other columns for this provider's files meanwhile. "
                                    "They were kept; this import used the columns chosen here."));
        stored_ = bill_import_store::loadHeadings(provider_);
    } catch (const DbError& e) {
        error_log::write(e);
        LbStatus->setText(LbStatus->text()
                          + QStringLiteral(" The columns could not be kept for the provider's next file: the "
                                           "database server did not answer."));
    }
}

void frmBillImport::exportNotBilled()
{
    if (reading_)
        return;
    // The sheet is filled even when empty; the second argument tells exportSheetGuarded whether
    // there is anything not billed to export.
    ReportSheet sheet;
    notBilledList_->fillSheet(sheet);
    exportSheetGuarded(sheet, preview_ && !preview_->unmatched.isEmpty(),
                       workbookExport(QStringLiteral("BillImport")),
                       QStringLiteral("Not billed %1 %2").arg(provider_, month_.toString(QStringLiteral("MMM-yyyy"))));
}

void frmBillImport::closeEvent(QCloseEvent* event)
{
    // A reading under way is stopped first; the window closes when it has.
    if (reading_) {
        // The close is refused for now, and readFile calls closeScreen once the reader has been
        // joined.
        stopReading();
        closeAfterReading_ = true;
        event->ignore();
        return;
    }
    Screen::closeEvent(event);
    // Back to the bill the file was read for.
    if (event->isAccepted() && entry_ && entry_->isEntering())
        screens::present(entry_);
}
