/*
 * Lists the unusual lines of one month's bills, for every provider or for one, in a sheet that can
 * be printed or saved as a workbook. setUpSheet resets the sheet to its three title rows and
 * heading row and clears the shown flag. showReport rebuilds the sheet, fetches the lines from
 * unusual_store and appends a row per line, with lastRow marking the last filled row. Print and
 * export work only once a Show has filled at least one line. Buttons and function keys call the
 * same methods.
 */
#include "reports/unusual_bills.h"

#include "bills/bill_month.h"
#include "bills/unusual_lines.h"
#include "bills/unusual_store.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/session_context.h"
#include "reports/print_file.h"
#include "widgets/code_field.h"
#include "widgets/report_sheet.h"
#include "widgets/sheet_export.h"
#include "widgets/sheet_styles.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The names given here match the names passed to makeButton and makeBox for the same widgets.
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmrptUnusualBills"), QStringLiteral("Unusual Bills"),
     {
         {Qt::Key_F5, {}, QStringLiteral("Show"), QStringLiteral("CmShow")},
         {Qt::Key_F6, {}, QStringLiteral("Print"), QStringLiteral("CmPrint")},
         {Qt::Key_F11, {}, QStringLiteral("Export"), QStringLiteral("CmExport")},
         {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
         screens::pickKey(QStringLiteral("TxProviderCode"), QStringLiteral("Pick a provider (empty: all)")),
     }});

// The seven column entries follow the sheet's columns from Provider to Times; only Amount and
// Usual carry true.
const PrintLayout kUnusualBillsPrint{
    .markerColumn = frmrptUnusualBills::MarkerColumn,
    .columns = {{20, 'L', 'L', false},
                {13, 'L', 'L', false},
                {26, 'L', 'L', false},
                {14, 'L', 'L', false},
                {12, 'R', 'R', true},
                {12, 'R', 'R', true},
                {7, 'R', 'R', false}},
    .headingOpen = QStringLiteral("\\C"),
    .headingClose = QStringLiteral("\\c"),
    .dataOpen = QStringLiteral("\\C"),
    .dataClose = QStringLiteral("\\c"),
    .totalOpen = QStringLiteral("\\C"),
    .totalClose = QStringLiteral("\\c"),
};

}  // namespace

frmrptUnusualBills::frmrptUnusualBills()
{
    setWindowTitle(QStringLiteral("Unusual Bills"));
    // The month box opens on the current month.
    DtFrom = makeMonthBox(this, "DtFrom", QDate::currentDate(), QStringLiteral("MMM-yyyy"));
    TxProviderCode = makeBox(this, "TxProviderCode", 20);
    TxProviderName = makeBox(this, "TxProviderName");
    TxProviderName->setReadOnly(true);
    // An empty provider means every provider, which the placeholder shows.
    TxProviderName->setPlaceholderText(QStringLiteral("every provider"));
    FBook = new ReportSheet(this);
    FBook->setObjectName(QStringLiteral("FBook"));
    CmShow = makeButton(this, "CmShow", QStringLiteral("Show - F5"));
    CmPrint = makeButton(this, "CmPrint", QStringLiteral("Print - F6"));
    CmExport = makeButton(this, "CmExport", QStringLiteral("Export - F11"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Month"), this), 0, 0);
    layout->addWidget(DtFrom, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Provider"), this), 1, 0);
    layout->addWidget(TxProviderCode, 1, 1);
    layout->addWidget(TxProviderName, 1, 2);
    layout->addWidget(FBook, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmShow, CmPrint, CmExport, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons, 3, 0, 1, 3);
    layout->setColumnStretch(2, 1);
    TxProviderCode->setMaximumWidth(160);
    FBook->setMinimumSize(760, 340);
    FBook->setShowGrid(false);
    FBook->horizontalHeader()->hide();
    FBook->verticalHeader()->hide();

    selectAllOnFocus({TxProviderCode});
    setEnterOrder({{DtFrom, TxProviderCode}, {TxProviderCode, CmShow}});
    // Fills the name box from the code; showReport treats a code whose name stays empty as not
    // picked.
    new CodeField(TxProviderCode, TxProviderName, CodeList::Provider, false);

    connect(CmShow, &QPushButton::clicked, this, guardedSlot([this] { showReport(); }));
    connect(CmPrint, &QPushButton::clicked, this, guardedSlot([this] { printReport(); }));
    connect(CmExport, &QPushButton::clicked, this, guardedSlot([this] { exportReport(); }));
    connect(CmClose, &QPushButton::clicked, this, guardedSlot([this] { closeScreen(); }));
    setFunctionKeys({
        {Qt::Key_F5, [this] { showReport(); }},
        {Qt::Key_F6, [this] { printReport(); }},
        {Qt::Key_F11, [this] { exportReport(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });
    // Shows the empty titled sheet before the first Show.
    setUpSheet();
}

void frmrptUnusualBills::setUpSheet()
{
    const auto& s = session();
    FBook->beginFill();
    FBook->clearAll();
    FBook->setLastColumn(LastColumn);
    // Read with c - 1 from ProviderColumn, so there must be an entry for each column up to
    // LastColumn; the last entry is 0.
    const int widths[] = {5000, 3800, 7000, 3800, 3200, 3200, 2200, 0};
    for (int c = ProviderColumn; c <= LastColumn; ++c)
        FBook->setSheetColumnWidth(c, widths[c - 1]);
    // The marker column holds a text on each data row for the print layout but stays out of the
    // workbook.
    FBook->setColumnInWorkbook(MarkerColumn, false);
    FBook->setText(1, ProviderColumn, s.compName);
    FBook->setRowStyle(1, ProviderColumn, TimesColumn, sheetstyles::title(14, false));
    FBook->setText(2, ProviderColumn, GetUnitName(s.unitCode));
    FBook->setRowStyle(2, ProviderColumn, TimesColumn, sheetstyles::title(10, false));
    // The provider chosen, when one is, is named in the title (and so on the
    // printout and in the workbook).
    const QString provider = TxProviderName->text().trimmed();
    // With a provider picked, the title reads "Unusual Bills of" its name "for" the month.
    FBook->setText(3, ProviderColumn,
                   (provider.isEmpty() ? QStringLiteral("Unusual Bills for ")
                                       : QStringLiteral("Unusual Bills of %1 for ").arg(provider))
                       + billMonthText(DtFrom->date()));
    FBook->setRowStyle(3, ProviderColumn, TimesColumn, sheetstyles::title(8, false));
    // Each title row spans the report's columns so long titles are not cut at the column widths.
    for (int row = 1; row <= 3; ++row)
        FBook->setSpan(row - 1, 0, 1, TimesColumn);
    const char* headings[] = {"Provider", "Number", "Holder", "Bill No", "Amount", "Usual", "Times"};
    for (int c = ProviderColumn; c <= TimesColumn; ++c)
        FBook->setText(kHeadingRow, c, QString::fromLatin1(headings[c - 1]));
    FBook->setRowStyle(kHeadingRow, ProviderColumn, TimesColumn, sheetstyles::heading(8));
    FBook->endFill();
    // Print and export refuse until a Show has run to the end.
    lastRow = kHeadingRow;
    shown_ = false;
}

void frmrptUnusualBills::showReport()
{
    // Starting from setUpSheet empties the previous rows, takes the current provider name into the
    // title and clears shown_. An early return below therefore leaves print and export off.
    setUpSheet();
    const QDate month(DtFrom->date().year(), DtFrom->date().month(), 1);
    const QString provider = TxProviderCode->text().trimmed();
    // A typed code without a name found for it stops the report before any query.
    if (!provider.isEmpty() && TxProviderName->text().isEmpty()) {
        showCritical(QStringLiteral("Please select Provider"));
        TxProviderCode->setFocus();
        return;
    }
    // An empty code asks for every provider's lines.
    const QVector<unusual_store::UnusualLine> lines = unusual_store::unusualLinesOf(month, provider);

    SheetStyle body = sheetstyles::body(8, true);
    SheetStyle money = sheetstyles::body(8);
    money.numberFormat = QStringLiteral("0.00");
    SheetStyle times = sheetstyles::body(8);
    times.numberFormat = QStringLiteral("0.00");
    FBook->beginFill();
    for (const unusual_store::UnusualLine& line : lines) {
        const unusual::Finding& finding = line.finding;
        // Data rows are appended below the heading row, one per line.
        ++lastRow;
        FBook->setText(lastRow, ProviderColumn, line.provider);
        FBook->setText(lastRow, NumberColumn, line.number);
        FBook->setText(lastRow, NameColumn, line.holder);
        FBook->setText(lastRow, BillColumn, line.billNo);
        // Amounts are kept in cents: 12345 shows as 123.45.
        FBook->setNumber(lastRow, AmountColumn, line.amount / 100.0);
        FBook->setNumber(lastRow, MedianColumn, *finding.median / 100.0);
        // Times is the amount over the usual amount. For example, 30000 against 10000 gives 3.00.
        // It is left blank when the usual amount is not above zero, so there is no division by
        // zero.
        if (*finding.median > 0)
            FBook->setNumber(lastRow, TimesColumn, static_cast<double>(line.amount) / static_cast<double>(*finding.median));
        FBook->setText(lastRow, MarkerColumn, QStringLiteral("n"));
        FBook->setRowStyle(lastRow, ProviderColumn, BillColumn, body);
        FBook->setStyle(lastRow, AmountColumn, money);
        FBook->setStyle(lastRow, MedianColumn, money);
        FBook->setStyle(lastRow, TimesColumn, times);
    }
    FBook->endFill();
    shown_ = true;
    // The line count is lastRow minus kHeadingRow. With none, the message names the provider if
    // one was picked. Otherwise the count is announced in the singular or the plural.
    if (lastRow == kHeadingRow)
        showInfo(TxProviderName->text().trimmed().isEmpty()
                     ? QStringLiteral("No unusual lines in the bills of ") + billMonthText(month) + QStringLiteral(".")
                     : QStringLiteral("No unusual lines in the bills of %1 for %2.")
                           .arg(TxProviderName->text().trimmed(), billMonthText(month)));
    else
        announce(lastRow - kHeadingRow == 1 ? QStringLiteral("1 unusual line")
                                            : QStringLiteral("%1 unusual lines").arg(lastRow - kHeadingRow));
}

void frmrptUnusualBills::printReport()
{
    // An empty result counts as not shown, so nothing prints.
    if (!shown_ || lastRow == kHeadingRow) {
        showInfo(QStringLiteral("Please Show the report first (F5)."));
        return;
    }
    printStatement(*FBook, kUnusualBillsPrint);
}

QString frmrptUnusualBills::defaultFileName() const
{
    // The file name joins the window title, the unit code and the month as "MMM-yyyy".
    return windowTitle() + QLatin1Char(' ') + session().unitCode + QLatin1Char(' ')
        + dates::monthNamesLocale().toString(DtFrom->date(), QStringLiteral("MMM-yyyy"));
}

void frmrptUnusualBills::exportReport()
{
    // Export is allowed under the same rule as printing: a completed Show with at least one line.
    exportSheetGuarded(*FBook, shown_ && lastRow > kHeadingRow, workbookExport(QStringLiteral("UnusualBills")),
                       defaultFileName());
}
