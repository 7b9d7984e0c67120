#pragma once
// The lines of a telephone bill on screen: the grid GrTelephone, one row per
// line, and the floating editor TxMove that is moved over the cell being
// typed. The bill entry screen embeds it, tells it the provider and whether
// the bill is being entered, and shows its grand total. Rows are counted as
// the clerk sees them: row 1 is the first line (the headings are the grid's
// header), and rowCount() counts the heading row too.
#include "bills/bill_lines.h"
#include "bills/bill_lines_model.h"
#include "bills/bill_month.h"

#include <QPointer>
#include <QSet>
#include <QVector>
#include <QWidget>
#include <functional>

class AmountBox;
class QLineEdit;
class QKeyEvent;
class QTableView;

class BillLinesGrid : public QWidget {
    Q_OBJECT
public:
    explicit BillLinesGrid(QWidget* parent = nullptr);

    QTableView* GrTelephone;
    QLineEdit* TxMove;

    // The cell the editor edits.
    int curRow = 1;
    int curCol = 1;

    // The bill's provider: F1 offers its numbers in use.
    void setProviderCode(const QString& code) { providerCode_ = code.trimmed(); }
    // While not entering, clicks on the grid are ignored and the editor is hidden.
    void setEntering(bool entering);
    bool isEntering() const { return entering_; }

    // An empty grid of 20 lines; the total becomes "0.00".
    void clear();
    // Shows stored lines, growing the grid ten rows at a time. The total is
    // left to the screen: a stored bill shows the amount it was saved with.
    void loadLines(const QVector<BillLine>& lines);
    // Every row of the grid from row 1, as the store takes them.
    QVector<BillLine> rows() const;
    // The rows that are lines (hold a number), in grid order.
    QVector<BillLine> lines() const;
    BillLine row(int row) const;
    // Rows of the grid, the heading row included.
    int rowCount() const;
    QString cell(int row, int column) const;
    QString grandTotalText() const { return grandTotal_; }
    BillLinesModel* model() const { return model_; }

    // Enter in the entry date: the editor goes to the first line's number.
    void startLines();

    void PlaceEditor();
    // The editor holds something typed that its cell does not hold yet (the
    // editor moving over cells with values is no typing).
    bool editorHoldsTyping() const;
    void ComputeGrandTotal();
    // Reads what the lines' numbers were billed in the months before the
    // bill's, for the numbers not yet read (all again for another month),
    // so that unusual amounts are marked. A fault only leaves them unmarked.
    void refreshUnusual();
    // The lines whose amounts are unusual for their numbers.
    int unusualCount() const;
    bool CheckDuplicateNumber();
    // Before a save: what was typed into the editor and not yet closed by
    // Enter goes into its cell as Enter puts it; then every row must be a
    // whole line (firstLineFault). Otherwise the message of the first fault,
    // the editor on its cell, and false.
    bool CheckLinesComplete();

    // The bill the lines belong to (provider, month, its own stored number),
    // asked when a number is looked for in the provider's other bills of the
    // month. Without it no number is looked for.
    void setBillMonthSource(std::function<BillMonth()> source) { billMonth_ = std::move(source); }
    // Before a save, after CheckLinesComplete: every line whose number has a
    // line in another bill of the provider for the month is asked about (one
    // statement for all lines), unless the clerk let it stand already. Yes
    // keeps it; No empties the line, puts the editor on it and gives false.
    bool CheckBilledElsewhere();

signals:
    void grandTotalChanged(const QString& total);
    // Enter on an empty number below the first line: the lines are done.
    void linesFinished();
    // Shift+Tab from the first cell: the field before the grid takes the keys.
    void leftBackwards();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString placedText_;  // the editor's text as PlaceEditor left it
    void setCell(int row, int column, const QString& text);
    // A number put into a line: another number than the line's drops its
    // subscriber and amounts, which belonged to the number before.
    void setNumber(int row, const QString& number);
    bool commitEditor();
    void setLineRows(int count);
    void clickCell(int tableRow, int tableColumn);
    bool editorKey(QKeyEvent* event);
    void pickNumber();
    void enterCell();
    void moveUpDown(bool up);
    // Tab and Shift+Tab: the editor to the next or previous cell that takes typing.
    void tabTo(bool forward);
    void removeLine();
    // Enter on a number: the number of `row` looked for in the provider's
    // other bills of the month; false when the clerk did not bill it again.
    bool confirmNumberBilledOnce(int row);
    // The question for one line; No empties the line. Yes is remembered.
    bool askBillAgain(int row, const QString& otherBillNo, const BillMonth& bill);
    QString billAgainAnswerKey(const QString& number, const QString& otherBillNo, const BillMonth& bill) const;

    BillLinesModel* model_;
    QString providerCode_;
    QString grandTotal_ = QStringLiteral("0.00");
    bool entering_ = false;
    QPointer<AmountBox> amountBox_;  // only while the editor is in Bill Amt or Sort
    std::function<BillMonth()> billMonth_;
    // The numbers the clerk chose to bill again, with the other bill and the month.
    QSet<QString> billedAgain_;
    // The numbers whose earlier months are read for the model's month.
    QSet<QString> earlierRead_;
};
