#pragma once
// The spreadsheet-like grid of the list and report screens. Cells hold text,
// numbers or dates with a style (font, size, bold, colour, borders, fill,
// alignment, number format); columns have widths in sheet units (1/256 of a
// character; 0 hides the column). The same object draws the screen and writes
// the workbook, so the file shows what the screen shows: numbers and dates go
// into it as numbers and dates with their formats, texts as texts.
#include <QColor>
#include <QDate>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <QVector>

class QTimer;

struct SheetStyle {
    QString fontName = QStringLiteral("Arial");
    int fontSize = 10;
    bool bold = false;
    QColor colour = Qt::black;
    bool borders = false;      // thin border on every side
    QColor fill;               // invalid: no fill
    Qt::Alignment alignment;   // empty: text left, numbers right
    QString numberFormat;      // "0.00", "" = general; dates "dd-mmm-yyyy" (the default) or "mmm-yyyy"

    bool operator==(const SheetStyle& other) const = default;
};

class SheetModel;
class ReportSheet;

// A fill from the database for a scope: the view is told once at its end,
// also when a failure cuts the fill short.
class SheetFill {
public:
    explicit SheetFill(ReportSheet& sheet);
    ~SheetFill();
    SheetFill(const SheetFill&) = delete;
    SheetFill& operator=(const SheetFill&) = delete;

private:
    ReportSheet& sheet_;
};

class ReportSheet : public QTableView {
    Q_OBJECT
public:
    explicit ReportSheet(QWidget* parent = nullptr);

    // Rows and columns count from 1.
    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, double value);
    // Shown and written with the style's date format ("dd-mmm-yyyy" when it has none).
    void setDate(int row, int column, const QDate& date);
    void setStyle(int row, int column, const SheetStyle& style);
    void setRowStyle(int row, int firstColumn, int lastColumn, const SheetStyle& style);
    // The same with a style's number in the sheet (styleIndex), for a fill of
    // many rows that looks the style up once.
    int styleIndex(const SheetStyle& style);
    void setRowStyleIndex(int row, int firstColumn, int lastColumn, int index);
    QString text(int row, int column) const;       // numbers as shown
    QVariant value(int row, int column) const;     // QString, double, QDate or invalid
    SheetStyle style(int row, int column) const;

    void setSheetColumnWidth(int column, int units);
    int sheetColumnWidth(int column) const;
    void setLastColumn(int column);
    // A column of the screen's own (the statements' row markers) stays out of
    // the workbook; the columns right of it move left there.
    void setColumnInWorkbook(int column, bool written);
    bool columnInWorkbook(int column) const;
    int lastColumn() const;
    int usedRows() const;                           // the last row holding anything

    // Row heights in twips; a row never set has the default of 300 (15 points).
    void setSheetRowHeight(int row, int twips);
    int sheetRowHeight(int row) const;
    // The rows the sheet offers at least; writing further down grows it.
    void setSheetRows(int rows);
    int sheetRows() const;

    // Empties rows first..last (all columns), styles included.
    void clearRows(int first, int last);
    // Drops every row from `first` on at once; a long list's cells are freed
    // a part at a time between events, so that the window takes the next key
    // at once.
    void dropRowsFrom(int first);
    // Every row, and the titles' spans over their neighbours.
    void clearAll();

    // Several changes at once: the view is told once, at the end.
    void beginFill();
    void endFill();

    // Writes the whole sheet as an Excel workbook; returns the error text, or
    // an empty text when it worked.
    QString saveWorkbook(const QString& path) const;

    // Wide enough for every column shown, and about twenty rows high: the
    // window opens showing the whole width where the main window allows it.
    QSize sizeHint() const override;

    // The row under a double-click, from 1; 0 when none.
signals:
    void rowDoubleClicked(int row);

protected:
    // Ctrl+End goes to the last row that holds something, not
    // into the empty rows below it.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    SheetModel* model_;
    QTimer* freeing_;
};
