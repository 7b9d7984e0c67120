/*
 * Runs the screen that both month statements share. The constructor builds the month, provider and
 * service fields, the sheet and four buttons with their function keys. Show sets the sheet up
 * afresh, checks that a provider and a service are chosen, then calls the statement's fill(); a
 * fill through loadLines() gets its rows from a SlicedFill and is complete once its finished
 * callback writes the total. setUpSheet() cancels any load and clears shown_, so a new month, a
 * failed fill or a stopped load leaves only the titles and headings. Print and Export do nothing
 * while a running load refuses output.
 */
#include "reports/statement_screen.h"

#include "core/dates.h"
#include "core/entry.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/session_context.h"
#include "widgets/code_field.h"
#include "widgets/report_sheet.h"
#include "widgets/sheet_export.h"
#include "widgets/sheet_styles.h"
#include "widgets/sliced_fill.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {


// Full month name and four-digit year for the third title row, in the month-name locale from
// dates.
QString monthText(const QDate& date) { return dates::monthNamesLocale().toString(date, QStringLiteral("MMMM-yyyy")); }

}  // namespace

// The shared keys come first and the statement's own follow; the salary statement passes its
// company pick key this way.
std::vector<ScreenKey> statementKeys(std::vector<ScreenKey> more)
{
    std::vector<ScreenKey> keys{
        {Qt::Key_F5, {}, QStringLiteral("Show"), QStringLiteral("CmShow")},
        {Qt::Key_F6, {}, QStringLiteral("Print"), QStringLiteral("CmPrint")},
        {Qt::Key_F11, {}, QStringLiteral("Export"), QStringLiteral("CmExport")},
        {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
        screens::pickKey(QStringLiteral("TxProviderCode"), QStringLiteral("Pick a provider")),
        screens::pickKey(QStringLiteral("TxServiceTypeCode"), QStringLiteral("Pick a service type")),
    };
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// head_ rows 0 to 2 are filled here, so a statement adds its own fields from row 3, as the salary
// statement does.
StatementScreen::StatementScreen(const QString& title, const QString& what, const QString& serviceLabel,
                                 std::vector<StatementColumn> columns, int markerColumn, const PrintLayout& print)
    : what_(what), columns_(std::move(columns)), markerColumn_(markerColumn), print_(print)
{
    setWindowTitle(title);
    // A few days into a month, the statements are still those of the month before.
    DtFrom = makeMonthBox(this, "DtFrom", QDate::currentDate().addDays(-5), QStringLiteral("MMMM-yyyy"));
    TxProviderCode = makeBox(this, "TxProviderCode", 20);
    TxProviderName = makeBox(this, "TxProviderName");
    TxProviderName->setReadOnly(true);
    TxServiceTypeCode = makeBox(this, "TxServiceTypeCode", 20);
    TxServiceTypeName = makeBox(this, "TxServiceTypeName");
    TxServiceTypeName->setReadOnly(true);
    FBook = new ReportSheet(this);
    FBook->setObjectName(QStringLiteral("FBook"));
    loading_ = new SlicedFill(FBook, QStringLiteral("the statement"));
    CmShow = makeButton(this, "CmShow", QStringLiteral("Show - F5"));
    CmPrint = makeButton(this, "CmPrint", QStringLiteral("Print- F6"));
    CmExport = makeButton(this, "CmExport", QStringLiteral("Export- F11"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close- F9"));

    auto* layout = new QVBoxLayout(this);
    head_ = new QGridLayout;
    head_->addWidget(new QLabel(QStringLiteral("Month"), this), 0, 0);
    head_->addWidget(DtFrom, 0, 1);
    head_->addWidget(new QLabel(QStringLiteral("Provider"), this), 1, 0);
    head_->addWidget(TxProviderCode, 1, 1);
    head_->addWidget(TxProviderName, 1, 2);
    head_->addWidget(new QLabel(serviceLabel, this), 2, 0);
    head_->addWidget(TxServiceTypeCode, 2, 1);
    head_->addWidget(TxServiceTypeName, 2, 2);
    head_->setColumnStretch(2, 1);
    TxProviderCode->setMaximumWidth(140);
    TxServiceTypeCode->setMaximumWidth(140);
    DtFrom->setMaximumWidth(180);
    layout->addLayout(head_);
    layout->addWidget(FBook, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmShow, CmPrint, CmExport, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    FBook->setMinimumSize(900, 340);

    // Tab goes through the fields and buttons, then into the statement, where
    // the arrows and Page keys move; the names beside the codes only show.
    TxProviderName->setFocusPolicy(Qt::NoFocus);
    TxServiceTypeName->setFocusPolicy(Qt::NoFocus);
    // Each widget's tab successor is set in turn; a statement can splice its own fields in later,
    // as the salary statement does after TxServiceTypeCode.
    QWidget* chain[] = {DtFrom, TxProviderCode, TxServiceTypeCode, CmShow, CmPrint, CmExport, CmClose, FBook};
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    selectAllOnFocus({TxProviderCode, TxServiceTypeCode});
    // A new code empties the name beside it: the statement is titled with the
    // provider's name and read by its code, which must be the same provider's.
    new CodeField(TxProviderCode, TxProviderName, CodeList::Provider, false);
    new CodeField(TxServiceTypeCode, TxServiceTypeName, CodeList::ServiceType, false);

    connect(CmShow, &QPushButton::clicked, this, guardedSlot([this] { showStatement(); }));
    connect(CmPrint, &QPushButton::clicked, this, guardedSlot([this] { printStatement(); }));
    connect(CmExport, &QPushButton::clicked, this, guardedSlot([this] { exportStatement(); }));
    connect(CmClose, &QPushButton::clicked, this, guardedSlot([this] { closeScreen(); }));
    // The keys the buttons name.
    setFunctionKeys({
        {Qt::Key_F5, [this] { showStatement(); }},
        {Qt::Key_F6, [this] { printStatement(); }},
        {Qt::Key_F11, [this] { exportStatement(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });
    // Another month: the statement shown is no longer the month's.
    connect(DtFrom, &QDateEdit::dateChanged, this, guardedSlot([this] { setUpSheet(); }));
}

// Writes row 3's title from the provider's name box, the statement's words and the month, as
// "Telephone Bills - [name] Salary Statement For " and the month. Show calls it again after
// clearing, so the title follows the provider chosen then.
void StatementScreen::writeTitle()
{
    FBook->setText(3, 1, QStringLiteral("Telephone Bills - [") + TxProviderName->text() + QStringLiteral("] ") + what_
                             + QStringLiteral(" For ") + monthText(DtFrom->date()));
    FBook->setStyle(3, 1, sheetstyles::title(8));
}

// Rebuilds the empty statement inside one beginFill/endFill: company and unit names in rows 1 and
// 2, the title in row 3, widths and headings in row 4. Sheet column c takes columns_[c - 1], so
// the marker column counts from 1 like the sheet.
void StatementScreen::setUpSheet()
{
    // A statement still loading is given up: the sheet is another's now.
    loading_->cancel();
    const auto& s = session();
    const int columns = static_cast<int>(columns_.size());
    FBook->beginFill();
    FBook->clearAll();
    FBook->setText(1, 1, s.compName);
    FBook->setStyle(1, 1, sheetstyles::title(14));
    FBook->setSheetRowHeight(1, 500);
    FBook->setText(2, 1, s.unitName);
    FBook->setStyle(2, 1, sheetstyles::title(10));
    writeTitle();
    const SheetStyle heading = sheetstyles::heading(8);
    for (int c = 1; c <= columns; ++c) {
        FBook->setSheetColumnWidth(c, columns_[c - 1].width);
        FBook->setText(kHeadingRow, c, QString::fromLatin1(columns_[c - 1].heading));
    }
    FBook->setRowStyle(kHeadingRow, 1, columns, heading);
    FBook->setLastColumn(columns);
    // The row markers are the print's, not the clerk's.
    FBook->setColumnInWorkbook(markerColumn_, false);
    // The titles run on over the columns beside them, as a spreadsheet shows them.
    for (int row = 1; row <= 3; ++row)
        FBook->setSpan(row - 1, 0, 1, columns);
    FBook->endFill();
    // Both are read later: Export needs lastRow past the headings, and the search refill needs
    // statementShown().
    lastRow = kHeadingRow;
    shown_ = false;
}

// The sheet is set up before the checks, so a missing provider or service leaves the headings
// only. choicesMade looks at the name boxes, which a changed code empties.
void StatementScreen::showStatement()
{
    BusyPointer busy;
    setUpSheet();
    if (!choicesMade({{TxProviderName, QStringLiteral("Please Select a Service Provider.   "), TxProviderCode},
                      {TxServiceTypeName, QStringLiteral("Please Select a Service.   "), TxServiceTypeCode}}))
        return;
    try {
        const SheetFill filling(*FBook);
        // std::max keeps the range from ending above its start when only the headings are used.
        FBook->clearRows(kHeadingRow + 1, std::max(kHeadingRow + 1, FBook->usedRows()));
        lastRow = kHeadingRow;
        writeTitle();
        fill();
    } catch (...) {
        // No half statement stays to be printed or exported.
        setUpSheet();
        throw;
    }
    // A fill that started a load is completed later by its finished callback; any other fill is
    // complete now.
    if (!loading_->running())
        statementComplete();
}

void StatementScreen::statementComplete()
{
    shown_ = true;
    scrollToEnd();
}

// finished writes the total before marking the statement complete, so the total row is there once
// shown_ is true; failed and stopped both put the sheet back to its headings.
void StatementScreen::loadLines(BackgroundQuery::Request request, std::function<void(const RowBlock&)> addLines,
                                std::function<void()> writeTotal)
{
    loading_->start(std::move(request), {
        .rows = std::move(addLines),
        .restart = {},
        .finished =
            [this, writeTotal = std::move(writeTotal)] {
                writeTotal();
                statementComplete();
            },
        // No half statement stays to be printed or exported.
        .failed = [this](const DbError&) { setUpSheet(); },
        .stopped = [this] { setUpSheet(); },
    });
}

bool StatementScreen::statementLoading() const { return loading_->running(); }

// Every column from 1 to the column count takes the body style with a two-decimal number format.
void StatementScreen::styleDataRow(int row)
{
    SheetStyle body = sheetstyles::body(8);
    body.numberFormat = QStringLiteral("0.00");
    FBook->setRowStyle(row, 1, static_cast<int>(columns_.size()), body);
}

void StatementScreen::styleTotalRow(int row)
{
    SheetStyle total = sheetstyles::total(10);
    total.borders = true;
    FBook->setRowStyle(row, 1, static_cast<int>(columns_.size()), total);
}

// Example: with the last data row at 9, row 10 is a separator marked "n" with no text, and row 11
// is the total, marked "b" with "Total" in column 2; lastRow ends at 11, the row the caller writes
// its totals into.
int StatementScreen::addSeparatorAndTotal()
{
    ++lastRow;
    FBook->setText(lastRow, markerColumn_, QStringLiteral("n"));
    ++lastRow;
    FBook->setText(lastRow, 2, QStringLiteral("Total"));
    FBook->setText(lastRow, markerColumn_, QStringLiteral("b"));
    styleTotalRow(lastRow);
    return lastRow;
}

void StatementScreen::scrollToEnd()
{
    // A long statement shows its last fourteen rows, the total at the foot.
    // The view takes in the new rows first: before, its scroll range is the old one.
    FBook->doItemsLayout();
    // Example: lastRow 30 puts model row 16 at the top; at 15 or less the view goes to the top.
    if (lastRow > 15)
        FBook->scrollTo(FBook->model()->index(lastRow - 14, 0), QAbstractItemView::PositionAtTop);
    else
        FBook->scrollToTop();
}

int StatementScreen::month() const { return DtFrom->date().month(); }
int StatementScreen::year() const { return DtFrom->date().year(); }

// :: reaches the print file writer past this member of the same name; it is handed the whole sheet
// and this statement's layout.
void StatementScreen::printStatement()
{
    // Never half a statement.
    if (loading_->running() && loading_->refusesOutput())
        return;
    // The print starts at the first row below the headings.
    lastRow = kHeadingRow + 1;
    ::printStatement(*FBook, print_);
}

// Export goes ahead only when rows lie below the headings; the folder is remembered under the
// statement's words without blanks, "Salary Statement" giving "SalaryStatement".
void StatementScreen::exportStatement()
{
    if (loading_->running() && loading_->refusesOutput())
        return;
    exportSheetGuarded(*FBook, lastRow > kHeadingRow, workbookExport(QString(what_).remove(QLatin1Char(' '))), defaultFileName());
}

// The window title, the unit code and the short month such as "Dec-2026", joined by blanks.
QString StatementScreen::defaultFileName() const
{
    return windowTitle() + QLatin1Char(' ') + session().unitCode + QLatin1Char(' ')
        + dates::monthNamesLocale().toString(DtFrom->date(), QStringLiteral("MMM-yyyy"));
}
