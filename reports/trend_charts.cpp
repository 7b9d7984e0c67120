/*
 * Draws a monthly trend of bill amounts for the months ending at a chosen month, with the figures
 * beside it in a sheet that can be exported; the chart can also be saved as a PNG or SVG picture.
 * The combo box picks the kind, and its index is the Kind value: the provider and company kinds
 * are stacked bars, while the deduction and one-number kinds are lines. showChart reads the
 * inputs, fetches the table from trend_store and records what it drew in table, shownKind,
 * shownNumber_, shownUnit_ and shown. chartTitle, fillSheet, defaultFileName and the two savers
 * work from that record rather than from the inputs. openFor brings an open screen to a number's
 * chart, or passes the number to a new screen's constructor through pendingNumber.
 */
#include "reports/trend_charts.h"

#include "bills/bill_month.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/export_file.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/session_context.h"
#include "widgets/pick_list.h"
#include "widgets/report_sheet.h"
#include "widgets/sheet_export.h"
#include "widgets/sheet_styles.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QSignalBlocker>
#include <QtMath>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>

namespace {

// Registers the screen's keys; the pick key of TxTelNo is served by previewKey.
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys(
    {QStringLiteral("frmTrendCharts"), QStringLiteral("Trend Charts"),
     {
         {Qt::Key_F5, {}, QStringLiteral("Show"), QStringLiteral("CmShow")},
         {Qt::Key_F6, {}, QStringLiteral("Save as PNG"), QStringLiteral("CmPng")},
         {Qt::Key_F7, {}, QStringLiteral("Save as SVG"), QStringLiteral("CmSvg")},
         {Qt::Key_F11, {}, QStringLiteral("Export the figures"), QStringLiteral("CmExport")},
         {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
         screens::pickKey(QStringLiteral("TxTelNo"), QStringLiteral("Pick a number")),
     }});

// The lines' colours, one per series, whatever number of stretches a series has.
const QColor kLineColours[] = {QColor(0x20, 0x9f, 0xdf), QColor(0xbf, 0x59, 0x3e), QColor(0x99, 0xca, 0x53),
                               QColor(0x6d, 0x5f, 0xd5), QColor(0xf6, 0xa6, 0x25)};

// Amounts are held in cents: 123456 shows as 1,234.56, always in the English locale.
QString amountText(Cents cents) { return QLocale(QLocale::English).toString(cents / 100.0, 'f', 2); }

// "Jan-2025 to Dec-2026"
QString spanText(const QVector<QDate>& months)
{
    // No months give an empty span rather than a bare " to ".
    if (months.isEmpty())
        return {};
    return billMonthText(months.first()) + QStringLiteral(" to ") + billMonthText(months.last());
}

// The company's numbers, those disconnected too (their bills are history),
// for F1 in the number box: the number is also the second column, which the
// list's search box looks through. With `typed`, those that hold it.
PickListRequest numberPickRequest(const QString& typed)
{
    // The first column is hidden (width 0, no heading), and the number shows in the second, whose
    // value pickNumber reads from pickValue(2).
    PickListRequest list;
    list.query = QStringLiteral(
        "Select tel_no,tel_no,emp_name,prov_name from corvina.acc_telnomaster Left Join za0910.hr_employee on "
        "emp_slno=tel_sub_code Left Join corvina.acc_ph_ser_prov on prov_code=tel_provider_code Where "
        "acc_telnomaster.comp_code=?");
    list.params = {session().compCode};
    if (!typed.trimmed().isEmpty()) {
        // Typed text narrows the list with a like condition using '!' as escape character, with
        // the pattern from containsPattern.
        list.query += QStringLiteral(" and tel_no like ? escape '!'");
        list.params << containsPattern(typed.trimmed());
    }
    // A number held more than once is listed by tel_status within the same number.
    list.query += QStringLiteral(" order by tel_no,tel_status");
    list.displayFields = 4;
    list.caption = QStringLiteral("Number");
    list.formWidth = 7000;
    list.widths = {0, 1800, 3000, 2000};
    list.headings = {QString(), QStringLiteral("Number"), QStringLiteral("Holder"), QStringLiteral("Provider")};
    return list;
}

}  // namespace

frmTrendCharts::frmTrendCharts()
{
    setWindowTitle(QStringLiteral("Trend Charts"));
    // The items' order is the Kind order, because showChart casts the current index to Kind; a new
    // item needs its Kind at the same place.
    CbChart = new QComboBox(this);
    CbChart->setObjectName(QStringLiteral("CbChart"));
    CbChart->addItems({QStringLiteral("Bills by provider"), QStringLiteral("Bills, company total"),
                       QStringLiteral("Salary deduction and company's share"), QStringLiteral("One number's bills")});
    // The last month charted defaults to the current month.
    DtTo = makeMonthBox(this, "DtTo", QDate::currentDate(), QStringLiteral("MMM-yyyy"));
    TxTelNo = makeBox(this, "TxTelNo", 30);
    TxTelNo->setMaximumWidth(200);
    LbGaps = new QLabel(this);
    LbGaps->setObjectName(QStringLiteral("LbGaps"));
    LbGaps->setWordWrap(true);
    ChView = new QChartView(this);
    ChView->setObjectName(QStringLiteral("ChView"));
    ChView->setRenderHint(QPainter::Antialiasing);
    ChView->setMinimumSize(460, 360);
    // The view takes no focus, so keys stay with the inputs.
    ChView->setFocusPolicy(Qt::NoFocus);
    FBook = new ReportSheet(this);
    FBook->setObjectName(QStringLiteral("FBook"));
    // The figure sheet has no grid and no headers; its own rows carry the titles and headings.
    FBook->setShowGrid(false);
    FBook->horizontalHeader()->hide();
    FBook->verticalHeader()->hide();
    FBook->setMinimumWidth(240);
    CmShow = makeButton(this, "CmShow", QStringLiteral("Show - F5"));
    CmPng = makeButton(this, "CmPng", QStringLiteral("PNG - F6"));
    CmSvg = makeButton(this, "CmSvg", QStringLiteral("SVG - F7"));
    CmExport = makeButton(this, "CmExport", QStringLiteral("Export - F11"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Chart"), this), 0, 0);
    layout->addWidget(CbChart, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Last month"), this), 0, 2);
    layout->addWidget(DtTo, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("Number"), this), 0, 4);
    layout->addWidget(TxTelNo, 0, 5);
    layout->setColumnStretch(6, 1);
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->addWidget(ChView);
    split_->addWidget(FBook);
    // The chart gets three parts of spare width to the figures' one, and neither side can be
    // collapsed away.
    split_->setStretchFactor(0, 3);
    split_->setStretchFactor(1, 1);
    split_->setChildrenCollapsible(false);
    layout->addWidget(split_, 1, 0, 1, 7);
    layout->setRowStretch(1, 1);
    layout->addWidget(LbGaps, 2, 0, 1, 7);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CmShow, CmPng, CmSvg, CmExport, CmClose})
        buttons->addWidget(b);
    layout->addLayout(buttons, 3, 0, 1, 7);

    selectAllOnFocus({TxTelNo});
    setEnterOrder({{CbChart, DtTo}, {DtTo, TxTelNo}, {TxTelNo, CmShow}});
    connect(CmShow, &QPushButton::clicked, this, guardedSlot([this] { showChart(); }));
    connect(CmPng, &QPushButton::clicked, this, guardedSlot([this] { savePicture(QStringLiteral("png")); }));
    connect(CmSvg, &QPushButton::clicked, this, guardedSlot([this] { savePicture(QStringLiteral("svg")); }));
    connect(CmExport, &QPushButton::clicked, this, guardedSlot([this] { exportData(); }));
    connect(CmClose, &QPushButton::clicked, this, &frmTrendCharts::closeScreen);
    // A kind change redraws at once through kindChanged, except while a QSignalBlocker holds the
    // combo box.
    connect(CbChart, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { kindChanged(); }); });
    // The chart is always that of the months shown: drawn once the month
    // stops changing, not at every step of the arrow keys.
    monthSettled_ = new QTimer(this);
    // Each date change restarts this single-shot timer, so a run of arrow steps draws once,
    // kMonthSettleMs after the last step, and only if a chart is already shown.
    monthSettled_->setSingleShot(true);
    monthSettled_->setInterval(kMonthSettleMs);
    connect(monthSettled_, &QTimer::timeout, this, [this] {
        guarded([this] {
            if (shown)
                showChart();
        });
    });
    connect(DtTo, &QDateEdit::dateChanged, monthSettled_, qOverload<>(&QTimer::start));
    setFunctionKeys({
        {Qt::Key_F5, [this] { showChart(); }},
        {Qt::Key_F6, [this] { savePicture(QStringLiteral("png")); }},
        {Qt::Key_F7, [this] { savePicture(QStringLiteral("svg")); }},
        {Qt::Key_F11, [this] { exportData(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });
    // The number box is enabled only for the one-number chart.
    TxTelNo->setEnabled(false);
    // Opened for a number's chart: that one is the first drawn.
    if (!pendingNumber().isEmpty()) {
        // Blocking the combo box keeps setCurrentIndex from calling kindChanged and drawing before
        // the number is in the box.
        const QSignalBlocker quiet(CbChart);
        CbChart->setCurrentIndex(NumberLines);
        TxTelNo->setText(pendingNumber());
        TxTelNo->setEnabled(true);
        // The number is cleared once used, so a later screen does not open on it.
        pendingNumber().clear();
    }
    // Drawn before the window opens, so that it opens at the size its figures need.
    guarded([this] { showChart(); });
}

QString& frmTrendCharts::pendingNumber()
{
    // One number is shared by every instance; openFor sets it just around creating the screen.
    static QString number;
    return number;
}

frmTrendCharts* frmTrendCharts::openFor(const QString& number)
{
    // An open screen is raised and switched to the number, and no second screen is made.
    if (frmTrendCharts* open = screens::find<frmTrendCharts>()) {
        screens::present(open);
        open->showNumber(number);
        return open;
    }
    // The number is set before show because the constructor reads it, and it is cleared again
    // afterwards.
    pendingNumber() = number.trimmed();
    frmTrendCharts* created = screens::show<frmTrendCharts>();
    pendingNumber().clear();
    return created;
}

bool frmTrendCharts::previewKey(QKeyEvent* event, QWidget* target)
{
    // Only a plain F1 in the number box is taken; returning false leaves every other key to the
    // screen.
    if (event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier || target != TxTelNo)
        return false;
    pickNumber();
    return true;
}

void frmTrendCharts::pickNumber()
{
    const QString typed = TxTelNo->text().trimmed();
    PickListRequest list = numberPickRequest(typed);
    // Typed text that no number holds offers them all, rather than nothing.
    if (!typed.isEmpty()
        && db().query(QStringLiteral("Select 1 from corvina.acc_telnomaster Where comp_code=? and tel_no like ? "
                                     "escape '!' limit 1"),
                      {session().compCode, containsPattern(typed)})
               .eof())
        list = numberPickRequest({});
    auto& s = session();
    // Cleared first, so a value left from an earlier pick is not taken for a choice.
    s.pickValue(2).clear();
    frmListView::ShowForm(list);
    const QString chosen = s.pickValue(2).trimmed();
    // All four pick values are cleared after reading, so none carries into the next pick list.
    for (int value = 1; value <= 4; ++value)
        s.pickValue(value).clear();
    // Nothing chosen keeps what was typed.
    if (chosen.isEmpty())
        return;
    // A choice fills the box and draws its chart at once.
    TxTelNo->setText(chosen);
    showChart();
}

void frmTrendCharts::kindChanged()
{
    const bool forNumber = CbChart->currentIndex() == NumberLines;
    TxTelNo->setEnabled(forNumber);
    // With no number there is nothing to draw: the record is reset to not shown, the view gets an
    // empty chart and the sheet keeps only its column widths.
    if (forNumber && TxTelNo->text().trimmed().isEmpty()) {
        // Nothing to draw until a number is chosen.
        shown = false;
        table = {};
        replaceChart(new QChart);
        fillSheet();
        LbGaps->setText(QStringLiteral("Type a number (F1 picks one) and press F5."));
        TxTelNo->setFocus();
        return;
    }
    // If showChart throws, the combo box is set back, without signals, to the kind still on the
    // screen, and the exception goes on to the caller.
    try {
        showChart();
    } catch (...) {
        // The list names the chart on the screen, which stays.
        if (shown) {
            const QSignalBlocker quiet(CbChart);
            CbChart->setCurrentIndex(shownKind);
            TxTelNo->setEnabled(shownKind == NumberLines);
        }
        throw;
    }
}

QString frmTrendCharts::chartTitle() const
{
    // The unit's charts name it; a number's bills are the company's, of every unit.
    const QString span = spanText(table.months);
    // Uses what was drawn rather than the inputs, so the title stays true while the month or
    // number is being changed.
    switch (shownKind) {
    case ProviderBars:
        return QStringLiteral("Bills by provider, %1, %2").arg(shownUnit_, span);
    case CompanyBars:
        return QStringLiteral("Bills of %1, %2, %3").arg(session().compName, shownUnit_, span);
    case DeductionLines:
        return QStringLiteral("Salary deduction and company's share, %1, %2").arg(shownUnit_, span);
    case NumberLines:
        return QStringLiteral("Bills of %1, %2").arg(shownNumber_, span);
    }
    // An index outside the Kind values titles the chart with the span alone.
    return span;
}

void frmTrendCharts::showChart()
{
    // A pending settle is stopped, since this draw already uses the current month.
    monthSettled_->stop();
    const Kind kind = static_cast<Kind>(CbChart->currentIndex());
    const QString number = TxTelNo->text().trimmed();
    if (kind == NumberLines && number.isEmpty()) {
        showCritical(QStringLiteral("Please enter a number"));
        TxTelNo->setFocus();
        return;
    }
    // The months end at the month in DtTo.
    const QVector<QDate> months = trends::monthsEnding(DtTo->date());
    BusyPointer busy;
    switch (kind) {
    case ProviderBars:
        table = trend_store::providerTotals(months);
        break;
    case CompanyBars:
        // The company kind takes the same provider totals, folded by trends::totalOnly into a
        // total named after the company.
        table = trends::totalOnly(trend_store::providerTotals(months), session().compName);
        break;
    case DeductionLines:
        table = trend_store::deductionAndShare(months);
        break;
    case NumberLines:
        table = trend_store::numberHistory(months, number);
        break;
    }
    // The record is set only after the fetch returned, so a fetch that throws leaves the previous
    // table and record in place.
    shownKind = kind;
    shownNumber_ = kind == NumberLines ? number : QString();
    shownUnit_ = GetUnitName(session().unitCode);
    shown = true;
    // Bars are used for the two provider-total kinds and lines for the other two.
    replaceChart(makeChart(table, kind == ProviderBars || kind == CompanyBars, chartTitle()));
    fillSheet();
    const QVector<QDate> without = table.monthsWithout();
    // All months without a bill, including an empty month list, get the one-line message; 12
    // months with 2 gaps list those 2 month labels.
    if (without.size() == table.months.size()) {
        LbGaps->setText(kind == NumberLines
                            ? QStringLiteral("%1 has no bill in these months.").arg(number)
                            : QStringLiteral("No bill in any of these months."));
    } else if (!without.isEmpty()) {
        QStringList names;
        for (const QDate& m : without)
            names << trends::monthLabel(m);
        LbGaps->setText(QStringLiteral("Without a bill (gaps in the chart): ") + names.join(QStringLiteral(", ")));
    } else {
        LbGaps->setText(QStringLiteral("Every month has a bill."));
    }
}

void frmTrendCharts::replaceChart(QChart* chart)
{
    // The view gives up the chart it showed without freeing it.
    QChart* old = ChView->chart();
    // The new chart is set before the old one is deleted, so the view never holds a freed chart.
    ChView->setChart(chart);
    delete old;
}

void frmTrendCharts::showNumber(const QString& number)
{
    TxTelNo->setText(number.trimmed());
    {
        // One chart drawn, not first the last kind's.
        const QSignalBlocker quiet(CbChart);
        CbChart->setCurrentIndex(NumberLines);
    }
    // The blocker's scope ends before showChart, so the chart is drawn once, here.
    TxTelNo->setEnabled(true);
    showChart();
}

// Builds a new chart from the table with the month labels on a category axis; the caller passes it
// to replaceChart.
QChart* frmTrendCharts::makeChart(const trends::Table& table, bool bars, const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    QStringList labels;
    for (const QDate& m : table.months)
        labels << trends::monthLabel(m);
    auto* axisX = new QBarCategoryAxis(chart);
    axisX->append(labels);
    axisX->setLabelsAngle(-90);
    // A narrow window squeezes the labels' room: they stay whole, not "...".
    axisX->setTruncateLabels(false);
    auto* axisY = new QValueAxis(chart);
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    double highest = 0;
    double lowest = 0;
    if (bars) {
        auto* stack = new QStackedBarSeries(chart);
        for (const trends::Series& s : table.series) {
            auto* set = new QBarSet(s.name, stack);
            for (const std::optional<Cents>& value : s.values)
                set->append(value ? *value / 100.0 : 0.0);
            // The hover handler keeps its own copies of the months and values, so it does not
            // depend on the table after makeChart returns.
            QObject::connect(set, &QBarSet::hovered, set, [set, months = table.months, values = s.values](bool on, int i) {
                if (!on || i < 0 || i >= values.size()) {
                    QToolTip::hideText();
                    return;
                }
                QToolTip::showText(QCursor::pos(), QStringLiteral("%1, %2: %3")
                                                       .arg(set->label(), billMonthText(months[i]),
                                                            values[i] ? amountText(*values[i]) : QStringLiteral("no bill")));
            });
            stack->append(set);
        }
        chart->addSeries(stack);
        stack->attachAxis(axisX);
        stack->attachAxis(axisY);
        // For a month of 500.00, 300.00 and -20.00, up is 800.00 and down is -20.00; the axis then
        // covers every stack's highest top and lowest bottom.
        for (int i = 0; i < table.months.size(); ++i) {
            // A stack reaches from its credits below the axis to its charges above.
            double up = 0;
            double down = 0;
            for (const trends::Series& s : table.series)
                if (s.values.value(i))
                    (*s.values[i] > 0 ? up : down) += *s.values[i] / 100.0;
            highest = std::max(highest, up);
            lowest = std::min(lowest, down);
        }
    } else {
        int colour = 0;
        for (const trends::Series& s : table.series) {
            // Colours follow the series, not the stretches, so the sixth series takes the first
            // colour again.
            const QColor c = kLineColours[colour++ % std::size(kLineColours)];
            // Each pair is an inclusive range of month indexes whose values the loop reads, and
            // each stretch becomes its own line.
            QVector<std::pair<int, int>> stretches = trends::runs(s);
            // A series without any figure still has its place in the legend.
            if (stretches.isEmpty())
                stretches.push_back({0, -1});
            bool first = true;
            for (const auto& [from, to] : stretches) {
                auto* line = new QLineSeries(chart);
                line->setName(s.name);
                QPen pen(c);
                pen.setWidth(2);
                line->setPen(pen);
                line->setPointsVisible(true);
                for (int i = from; i <= to; ++i) {
                    // The x value is the month's index, the position of its category on the axis.
                    line->append(i, *s.values[i] / 100.0);
                    highest = std::max(highest, *s.values[i] / 100.0);
                    lowest = std::min(lowest, *s.values[i] / 100.0);
                }
                // The month nearest the pointer, with its own figure.
                QObject::connect(line, &QLineSeries::hovered, line,
                                 [name = s.name, months = table.months, values = s.values](const QPointF& p, bool on) {
                                     // The pointer's x is rounded to the nearest month index.
                                     const int i = qRound(p.x());
                                     if (!on || i < 0 || i >= months.size() || i >= values.size()) {
                                         QToolTip::hideText();
                                         return;
                                     }
                                     QToolTip::showText(QCursor::pos(),
                                                        QStringLiteral("%1, %2: %3")
                                                            .arg(name, billMonthText(months[i]),
                                                                 values[i] ? amountText(*values[i])
                                                                           : QStringLiteral("no bill")));
                                 });
                chart->addSeries(line);
                line->attachAxis(axisX);
                line->attachAxis(axisY);
                // Only the first stretch keeps its legend marker, so a series appears once in the
                // legend however many pieces it has.
                if (!first)
                    for (QLegendMarker* marker : chart->legend()->markers(line))
                        marker->setVisible(false);
                first = false;
            }
        }
    }
    // Nothing to draw still gets a scale of whole amounts; small amounts show their paise.
    axisY->setRange(lowest < 0 ? lowest * 1.05 : 0, highest > 0 ? highest * 1.05 : 100);
    axisY->applyNiceNumbers();
    // A scale under 10 wide shows two decimals, so its steps are not rounded to the same whole
    // number.
    if (axisY->max() - axisY->min() < 10)
        axisY->setLabelFormat(QStringLiteral("%.2f"));
    return chart;
}

void frmTrendCharts::fillSheet()
{
    // A Total column is added only for provider bars with more than one provider: 3 providers give
    // last = 1 + 3 + 1 = 5, with the month in column 1.
    const bool withTotal = (shownKind == ProviderBars) && table.series.size() > 1;
    const int last = 1 + static_cast<int>(table.series.size()) + (withTotal ? 1 : 0);
    FBook->beginFill();
    FBook->clearAll();
    // The sheet keeps at least two columns even without any series.
    FBook->setLastColumn(std::max(last, 2));
    FBook->setSheetColumnWidth(1, 2400);
    // Wide enough for its heading (a provider's or the company's name).
    for (int c = 2; c <= last; ++c) {
        // The Total column, which has no series, is sized as a five-letter heading; a 15-letter
        // name gives 16 × 230 = 3680, and anything shorter than 11 letters gets 2600.
        const qsizetype heading = c - 2 < table.series.size() ? table.series[c - 2].name.size() : 5;
        FBook->setSheetColumnWidth(c, std::max<int>(2600, static_cast<int>(heading + 1) * 230));
    }
    // Before any chart is drawn, the sheet is left empty with its widths only.
    if (!shown) {
        FBook->endFill();
        return;
    }
    FBook->setText(1, 1, session().compName);
    FBook->setStyle(1, 1, sheetstyles::title(12, false));
    FBook->setText(2, 1, chartTitle());
    FBook->setStyle(2, 1, sheetstyles::title(8, false));
    // setSpan counts from 0 while setText counts from 1, so title row 1 spans from (0, 0) across
    // all last columns.
    for (int row = 1; row <= 2; ++row)
        FBook->setSpan(row - 1, 0, 1, last);
    FBook->setText(kHeadingRow, 1, QStringLiteral("Month"));
    int column = 2;
    for (const trends::Series& s : table.series)
        FBook->setText(kHeadingRow, column++, s.name);
    if (withTotal)
        FBook->setText(kHeadingRow, column, QStringLiteral("Total"));
    FBook->setRowStyle(kHeadingRow, 1, last, sheetstyles::heading(8));
    SheetStyle month = sheetstyles::body(8, true);
    month.numberFormat = QStringLiteral("mmm-yyyy");
    SheetStyle money = sheetstyles::body(8);
    money.numberFormat = QStringLiteral("0.00");
    const int monthStyle = FBook->styleIndex(month);
    const int moneyStyle = FBook->styleIndex(money);
    for (int i = 0; i < table.months.size(); ++i) {
        // Data rows start just below the heading row, one per month in table order.
        const int row = kHeadingRow + 1 + i;
        FBook->setDate(row, 1, table.months[i]);
        FBook->setRowStyleIndex(row, 1, 1, monthStyle);
        column = 2;
        for (const trends::Series& s : table.series) {
            // A month without a bill stays empty: no figure, not a zero.
            if (s.values[i])
                FBook->setNumber(row, column, *s.values[i] / 100.0);
            ++column;
        }
        // The total cell stays empty when table.total gives nothing for that month.
        if (withTotal)
            if (const std::optional<Cents> total = table.total(i))
                FBook->setNumber(row, column, *total / 100.0);
        FBook->setRowStyleIndex(row, 2, last, moneyStyle);
    }
    FBook->endFill();
    fitFigures();
}

void frmTrendCharts::fitFigures()
{
    // The figures take the room their columns need, up to nearly half the
    // width; the chart the rest.
    FBook->setMinimumWidth(std::clamp(FBook->sizeHint().width(), 240, 360));
    const int whole = split_->width();
    // The sheet is widened to its hint, up to 45% of the splitter (at most 450 of 1000 pixels),
    // and only while it is visible and narrower than that.
    const int figures = std::min(FBook->sizeHint().width(), whole * 9 / 20);
    if (split_->isVisible() && figures > FBook->width())
        split_->setSizes({whole - figures, figures});
}

void frmTrendCharts::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // Once the window has its size.
    QTimer::singleShot(0, this, [this] { fitFigures(); });
}

QString frmTrendCharts::defaultFileName() const
{
    // The name comes from the chart drawn; apostrophes and commas are removed, so the deduction
    // chart gives Salary deduction and companys share, then the unit code and the month in
    // MMM-yyyy form.
    QString name = CbChart->itemText(shownKind);
    if (shownKind == NumberLines)
        name = QStringLiteral("Bills of ") + shownNumber_;
    name.remove(QLatin1Char('\''));
    name.replace(QLatin1Char(','), QString());
    return name + QLatin1Char(' ') + session().unitCode + QLatin1Char(' ')
        + dates::monthNamesLocale().toString(DtTo->date(), QStringLiteral("MMM-yyyy"));
}

void frmTrendCharts::savePicture(const QString& extension)
{
    // Nothing is saved before a chart has been drawn.
    if (!shown) {
        showInfo(QStringLiteral("Please Show the chart first (F5)."));
        return;
    }
    const bool svg = extension == QLatin1String("svg");
    const ExportKind kind{QStringLiteral("Charts"), svg ? QStringLiteral("SVG Drawing") : QStringLiteral("PNG Image"),
                          extension};
    const QString path = chooseExportFile(kind, defaultFileName());
    // An empty path saves nothing.
    if (path.isEmpty())
        return;
    BusyPointer busy;
    // QSaveFile replaces the file only at commit, so a failed save leaves any earlier file as it
    // was.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        // At least 800 by 500, the chart's proportions kept.
        const QSize shown = ChView->size().expandedTo(QSize(1, 1));
        const double scale = std::max({1.0, 800.0 / shown.width(), 500.0 / shown.height()});
        const QSize size(qCeil(shown.width() * scale), qCeil(shown.height() * scale));
        if (svg) {
            QSvgGenerator drawing;
            drawing.setOutputDevice(&file);
            drawing.setSize(size);
            // The view box equals the size, so one drawing unit is one pixel of the render.
            drawing.setViewBox(QRect(QPoint(0, 0), size));
            drawing.setTitle(chartTitle());
            QPainter painter;
            written = painter.begin(&drawing);
            if (written) {
                ChView->render(&painter, QRectF(QPointF(0, 0), size), ChView->rect());
                painter.end();
            }
        } else {
            QImage picture(size, QImage::Format_ARGB32);
            // A new QImage's pixels are not initialised, so the picture is filled white before the
            // chart is rendered onto it.
            picture.fill(Qt::white);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            ChView->render(&painter, QRectF(QPointF(0, 0), size), ChView->rect());
            painter.end();
            written = picture.save(&file, "PNG");
        }
        // The file is committed only when the drawing and writing succeeded.
        written = written && file.commit();
    }
    if (!written) {
        // The message names the path and the file's own error text on a separate line.
        showCritical(QStringLiteral("The chart could not be saved as %1.%2%3")
                         .arg(QDir::toNativeSeparators(path), QString::fromLatin1(kCrLf), file.errorString()));
        return;
    }
    exportWritten(kind, path);
}

void frmTrendCharts::exportData()
{
    // The export needs a drawn chart with at least one series, and its file is named the same way
    // as the pictures.
    exportSheetGuarded(*FBook, shown && !table.series.isEmpty(), workbookExport(QStringLiteral("Charts")),
                       defaultFileName());
}
