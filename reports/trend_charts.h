#pragma once
// The trend charts of the last 24 months to a chosen month: the bills per
// provider (or the company's total) as stacked bars, the salary deduction
// beside the company's share as lines, and one number's bills and deduction
// as lines. Months without a bill are gaps. The chart is saved as a PNG or
// SVG picture and its figures, shown beside it, go to a workbook.
#include "core/screens.h"
#include "reports/trend_data.h"

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTimer;
class ReportSheet;

class frmTrendCharts : public Screen {
    Q_OBJECT
public:
    // The charts, in the order of the chart list.
    enum Kind { ProviderBars = 0, CompanyBars, DeductionLines, NumberLines };
    // The figures' sheet: titles in rows 1 and 2, headings in row 3, a row
    // per month below.
    static constexpr int kHeadingRow = 3;
    // How long the month box stays still before the chart follows it.
    static constexpr int kMonthSettleMs = 250;

    frmTrendCharts();

    QComboBox* CbChart;
    QDateEdit* DtTo;        // the last month drawn
    QLineEdit* TxTelNo;     // the number of the number's chart
    QLabel* LbGaps;         // the months without a bill
    QChartView* ChView;
    ReportSheet* FBook;
    QPushButton* CmShow;
    QPushButton* CmPng;
    QPushButton* CmSvg;
    QPushButton* CmExport;
    QPushButton* CmClose;

    // What is drawn: the figures and the chart they were drawn as.
    trends::Table table;
    Kind shownKind = ProviderBars;
    bool shown = false;

    void showChart();
    // The chart of one number, from the number master and the numbers list.
    void showNumber(const QString& number);
    // Opens the screen (or brings it back) showing the chart of a number,
    // the only chart drawn for it.
    static frmTrendCharts* openFor(const QString& number);
    // Saves the chart as a picture: "png" or "svg".
    void savePicture(const QString& extension);
    void exportData();
    QString chartTitle() const;

    // The chart of a table: stacked bars, or a line per series broken where
    // the series has no figure (each stretch a line series of its own,
    // named as the series). The chart's owner frees it.
    static QChart* makeChart(const trends::Table& table, bool bars, const QString& title);

protected:
    bool previewKey(QKeyEvent* event, QWidget* target) override;
    void showEvent(QShowEvent* event) override;

private:
    void kindChanged();
    void fillSheet();
    void fitFigures();
    void replaceChart(QChart* chart);
    // The number the next screen made opens with.
    static QString& pendingNumber();
    void pickNumber();
    QString defaultFileName() const;

    QSplitter* split_;
    QTimer* monthSettled_;
    QString shownNumber_;  // the number whose chart is drawn
    QString shownUnit_;    // the unit's name, for the unit's charts
};
