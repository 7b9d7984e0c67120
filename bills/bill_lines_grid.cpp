#include "bills/bill_lines_grid.h"

#include "bills/salary_deduction.h"
#include "bills/unusual_store.h"
#include "core/error_log.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/entry_filters.h"
#include "core/grid.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "widgets/pick_list.h"

#include <QFocusEvent>
#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kEmptyLines = 20;  // a cleared grid: 21 rows with the headings
constexpr int kLoadStep = 10;    // loading grows the grid this many rows at a time
constexpr int kEditorHeight = 220;  // twips
constexpr int kRowHeight = 240;     // twips

const QString kNumberMissing = QStringLiteral("Phone Number Does Not Exists.    ");
const QString kDetailsMissing = QStringLiteral("Please Enter the Details Properly.  ");

// Digits, with decimals after a point if any.
bool isPlainNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}
const QString kAmountMissing = QStringLiteral("Please Enter the Bill Amount.  ");
const QString kDeductionStale =
    QStringLiteral("The salary deduction of line %1 is not yet worked out for its number: press Enter in its Bill Amt.   ");

// The active numbers of the provider whose subscriber exists, by name; the
// typed text matches any part of the number or of the name.
const QString kNumberPickHead = QStringLiteral(
    "Select tel_no,emp_name,tel_deduct_sal,tel_cug,tel_allowance,emp_slno,emp_unit_code,"
    "za0910.hr_employee.comp_code,emp_dept_code,emp_desig_code from  corvina.acc_telnomaster "
    "Inner Join za0910.hr_employee on emp_slno=tel_sub_code ");

constexpr int col(BillColumn column) { return static_cast<int>(column); }

}  // namespace

BillLinesGrid::BillLinesGrid(QWidget* parent) : QWidget(parent)
{
    model_ = new BillLinesModel(this);
    GrTelephone = new QTableView(this);
    GrTelephone->setObjectName(QStringLiteral("GrTelephone"));
    GrTelephone->setModel(model_);
    setupGrid(GrTelephone, {500, 1200, 1900, 1200, 1100, 1000, 1200, 1200, 1200, 0, 0, 0, 0, 0, 500}, true);
    // Cells are chosen one at a time; the editor does the typing.
    GrTelephone->setSelectionBehavior(QAbstractItemView::SelectItems);
    GrTelephone->verticalHeader()->setMinimumSectionSize(twips(kRowHeight));
    GrTelephone->verticalHeader()->setDefaultSectionSize(twips(kRowHeight));
    GrTelephone->horizontalHeader()->setSectionsClickable(false);
    GrTelephone->horizontalHeader()->setSectionsMovable(false);
    // The laid-out widths suit a smaller type than the desktop's: a whole
    // telephone number and a name stay readable.
    const QFontMetrics metrics = GrTelephone->fontMetrics();
    auto atLeast = [this](BillColumn column, int pixels) {
        const int c = static_cast<int>(column);
        GrTelephone->setColumnWidth(c, std::max(GrTelephone->columnWidth(c), pixels));
    };
    atLeast(BillColumn::PhoneNo, metrics.horizontalAdvance(QStringLiteral("999999999999")) + 8);
    atLeast(BillColumn::Name, metrics.horizontalAdvance(QStringLiteral("Chandran Varghese")) + 8);
    atLeast(BillColumn::SlNo, metrics.horizontalAdvance(QStringLiteral("999")) + 8);
    atLeast(BillColumn::Sort, metrics.horizontalAdvance(QStringLiteral("999")) + 8);
    // Every heading whole ("Sl No" over the narrow first column).
    const QFontMetrics headingMetrics = GrTelephone->horizontalHeader()->fontMetrics();
    for (int c = 0; c < kBillColumnCount; ++c) {
        if (GrTelephone->isColumnHidden(c))
            continue;
        const QString heading = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        atLeast(static_cast<BillColumn>(c), headingMetrics.horizontalAdvance(heading) + 12);
    }
    GrTelephone->setMinimumHeight(twips(kRowHeight) * 12);
    // Wide enough for every shown column without scrolling sideways.
    int width = 2 * GrTelephone->frameWidth() + GrTelephone->verticalScrollBar()->sizeHint().width()
        + GrTelephone->verticalHeader()->sizeHint().width() + 4;
    for (int c = 0; c < kBillColumnCount; ++c)
        if (!GrTelephone->isColumnHidden(c))
            width += GrTelephone->columnWidth(c);
    GrTelephone->setMinimumWidth(width);

    TxMove = new QLineEdit(GrTelephone->viewport());
    TxMove->setObjectName(QStringLiteral("TxMove"));
    TxMove->setFrame(false);
    TxMove->hide();
    TxMove->installEventFilter(this);
    // Tab into the grid while entering goes to the editor, not to the grid's own cursor.
    GrTelephone->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GrTelephone);

    connect(GrTelephone, &QTableView::clicked, this,
            [this](const QModelIndex& at) { guarded([&] { clickCell(at.row(), at.column()); }); });
    // The editor sits on the viewport: once the cells move it would stand over another cell.
    connect(GrTelephone->verticalScrollBar(), &QScrollBar::valueChanged, TxMove, &QWidget::hide);
    connect(GrTelephone->horizontalScrollBar(), &QScrollBar::valueChanged, TxMove, &QWidget::hide);
    connect(TxMove, &QLineEdit::textChanged, this, [this] { ComputeGrandTotal(); });

    setLineRows(kEmptyLines);
}

void BillLinesGrid::setEntering(bool entering)
{
    entering_ = entering;
    if (!entering) {
        TxMove->hide();
        // No cell stays marked as if the editor were on it.
        GrTelephone->selectionModel()->clearSelection();
    }
}

int BillLinesGrid::rowCount() const { return model_->rowCount() + 1; }

QString BillLinesGrid::cell(int row, int column) const { return model_->cell(row - 1, static_cast<BillColumn>(column)); }

void BillLinesGrid::setCell(int row, int column, const QString& text)
{
    model_->setCell(row - 1, static_cast<BillColumn>(column), text);
}

BillLine BillLinesGrid::row(int row) const
{
    return row >= 1 && row < rowCount() ? model_->line(row - 1) : BillLine{};
}

QVector<BillLine> BillLinesGrid::rows() const { return model_->rows(); }

QVector<BillLine> BillLinesGrid::lines() const { return linesToSave(rows()); }

void BillLinesGrid::setLineRows(int count) { model_->resize(count); }

void BillLinesGrid::clear()
{
    TxMove->hide();
    TxMove->clear();
    model_->setLines({}, kEmptyLines);
    billedAgain_.clear();
    curRow = 1;
    curCol = 1;
    ComputeGrandTotal();
}

void BillLinesGrid::loadLines(const QVector<BillLine>& lines)
{
    TxMove->hide();
    TxMove->clear();
    // The grid grows ten rows at a time beyond the empty grid's.
    int rows = kEmptyLines;
    while (rows < lines.size())
        rows += kLoadStep;
    model_->setLines(lines, rows);
    billedAgain_.clear();
    curRow = 1;
    curCol = 1;
    refreshUnusual();
}

void BillLinesGrid::startLines()
{
    curRow = 1;
    curCol = col(BillColumn::PhoneNo);
    PlaceEditor();
}

void BillLinesGrid::ComputeGrandTotal()
{
    grandTotal_ = ::grandTotalText(rows());
    emit grandTotalChanged(grandTotal_);
    refreshUnusual();
}

void BillLinesGrid::refreshUnusual()
{
    if (!billMonth_)
        return;
    const QDate month = billMonth_().month;
    if (!month.isValid())
        return;
    // Marking is a help to the clerk: after a fault the bill goes on without
    // it, and what failed is not asked again at every key.
    const QDate first(month.year(), month.month(), 1);
    if (model_->unusualMonth() != first) {
        earlierRead_.clear();
        unusual::Thresholds thresholds;
        try {
            thresholds = unusual_store::thresholds();
        } catch (const DbError& e) {
            error_log::write(e);
        }
        model_->setUnusualBasis(first, thresholds);
    }
    try {
        QStringList numbers;
        for (const BillLine& line : model_->rows()) {
            const QString key = billedAgainKey(line.trans_tel_no);
            if (line.isLine() && !earlierRead_.contains(key)) {
                numbers << line.trans_tel_no;
                earlierRead_.insert(key);
            }
        }
        if (!numbers.isEmpty())
            model_->addEarlierMonths(unusual_store::earlierMonths(numbers, first));
    } catch (const DbError& e) {
        error_log::write(e);
    }
}

int BillLinesGrid::unusualCount() const { return model_->unusualCount(); }

bool BillLinesGrid::CheckDuplicateNumber()
{
    const int other = duplicateRow(rows(), TxMove->text(), curRow);
    if (other == 0)
        return false;
    showInfo(duplicateNumberText(other));
    return true;
}

void BillLinesGrid::setNumber(int row, const QString& number)
{
    BillLine line = this->row(row);
    if (number.trimmed().toUpper() != line.trans_tel_no.trimmed().toUpper())
        dropNumberDetails(line);
    line.trans_tel_no = number;
    model_->setLine(row - 1, line);
}

// Typing left in the editor (an amount and then F5, or a click on Save) is
// not lost: Enter is done for it. False when Enter refused it.
bool BillLinesGrid::commitEditor()
{
    if (!entering_)
        return true;
    const QString typed = TxMove->text().trimmed().toUpper();
    if (typed == cell(curRow, curCol).trimmed().toUpper())
        return true;
    // An emptied number is no input: the line keeps its number.
    if (curCol == col(BillColumn::PhoneNo) && typed.isEmpty())
        return true;
    const int row = curRow, column = curCol;
    enterCell();
    return curRow != row || curCol != column;
}

bool BillLinesGrid::CheckLinesComplete()
{
    if (!commitEditor())
        return false;
    const LineFault fault = firstLineFault(model_->rows());
    switch (fault.kind) {
    case LineFault::Kind::None:
        return true;
    case LineFault::Kind::DetailsMissing:
        showCritical(kDetailsMissing);
        break;
    case LineFault::Kind::Duplicate:
        showInfo(duplicateNumberText(fault.otherRow));
        break;
    case LineFault::Kind::AmountMissing:
        showCritical(kAmountMissing);
        break;
    case LineFault::Kind::DeductionStale:
        showCritical(kDeductionStale.arg(fault.row));
        break;
    case LineFault::Kind::NotStorable:
        showCritical(notStorableText(fault.column));
        break;
    case LineFault::Kind::TotalTooLarge:
        showCritical(totalTooLargeText(fault.row));
        break;
    }
    if (entering_) {
        curRow = fault.row;
        curCol = col(fault.column);
        PlaceEditor();
    }
    return false;
}

void BillLinesGrid::PlaceEditor()
{
    if (curRow >= rowCount())
        setLineRows(model_->rowCount() + 1);

    // The amount filter belongs to Bill Amt and Sort, both stored as amounts;
    // elsewhere anything may be typed.
    const bool amount = curCol == col(BillColumn::BillAmt) || curCol == col(BillColumn::Sort);
    if (!amount && amountBox_) {
        delete amountBox_;
        TxMove->setAcceptDrops(true);
    }
    TxMove->setMaxLength(32767);
    if (amount && !amountBox_) {
        // Attached while the box is empty of the cell's text, so that an empty
        // amount stays empty (and is refused on Enter) until something is typed.
        TxMove->clear();
        amountBox_ = AmountBox::attach(TxMove, 12, 2);
        TxMove->removeEventFilter(amountBox_);  // it sees the keys this grid leaves alone
        TxMove->clear();
    }
    GrTelephone->setCurrentIndex(model_->index(curRow - 1, curCol));
    TxMove->setText(cell(curRow, curCol));

    if (curCol == col(BillColumn::PhoneNo) || curCol == col(BillColumn::BillNo))
        TxMove->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    else if (amount)
        TxMove->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The cell in sight first: a scroll hides the editor.
    const QModelIndex cellIndex = model_->index(curRow - 1, curCol);
    GrTelephone->scrollTo(cellIndex);
    const QRect cellRect = GrTelephone->visualRect(cellIndex);
    TxMove->setGeometry(cellRect.left(), cellRect.top(), cellRect.width(), twips(kEditorHeight));
    TxMove->show();
    TxMove->raise();
    TxMove->setFocus(Qt::OtherFocusReason);
    // A value in the cell is selected: what is typed replaces it.
    TxMove->selectAll();
    placedText_ = TxMove->text();
}

bool BillLinesGrid::editorHoldsTyping() const { return !TxMove->isHidden() && TxMove->text() != placedText_; }

void BillLinesGrid::clickCell(int tableRow, int tableColumn)
{
    if (!entering_)
        return;
    const GridCell target = editorCellForClick(rows(), tableRow + 1, tableColumn);
    curRow = target.row;
    curCol = col(target.column);
    PlaceEditor();
}

bool BillLinesGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GrTelephone) {
        if (event->type() == QEvent::FocusIn && entering_) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                const GridCell at = editorCellForClick(rows(), curRow, curCol);
                curRow = at.row;
                curCol = col(at.column);
                guarded([&] { PlaceEditor(); });
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != TxMove)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        bool handled = false;
        // A key whose action failed is used up all the same (see Screen).
        guarded([&] {
            handled = true;
            handled = editorKey(static_cast<QKeyEvent*>(event));
        });
        if (handled)
            return true;
        break;
    }
    case QEvent::FocusIn:
        SelectAllText(TxMove);
        break;
    case QEvent::FocusOut: {
        // Another window (a message, the pick list) only borrows the focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            TxMove->hide();
        break;
    }
    default:
        break;
    }
    return amountBox_ ? amountBox_->eventFilter(watched, event) : false;
}

bool BillLinesGrid::editorKey(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        if (curCol != col(BillColumn::PhoneNo))
            return false;
        pickNumber();
    } else if (key == Qt::Key_Delete && modifiers == Qt::ShiftModifier) {
        removeLine();
        return true;  // the removal recomputes the total itself
    } else if (isEnterKey(key) && modifiers == Qt::NoModifier) {
        enterCell();
        return true;  // Enter recomputes the total where it should
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers == Qt::NoModifier) {
        moveUpDown(key == Qt::Key_Up);
    } else if (key == Qt::Key_Tab && modifiers == Qt::NoModifier) {
        tabTo(true);
    } else if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && modifiers == Qt::ShiftModifier)) {
        tabTo(false);
    } else {
        return false;
    }
    ComputeGrandTotal();
    return true;
}

void BillLinesGrid::pickNumber()
{
    PickListRequest list;
    list.query = kNumberPickHead;
    const QString typed = TxMove->text().trimmed();
    if (!typed.isEmpty()) {
        const QString like = QStringLiteral("%") + typed + QStringLiteral("%");
        list.query += QStringLiteral("Where (tel_no like ? or emp_name like ?) and tel_provider_code=? and "
                                     "tel_status=0 order by emp_name");
        list.params = {like, like, providerCode_};
    } else {
        list.query += QStringLiteral("where tel_provider_code=? and tel_status=0 order by emp_name");
        list.params = {providerCode_};
    }
    list.displayFields = 10;
    list.caption = QStringLiteral("Expense");
    list.formWidth = 7000;
    // A whole ten-digit number readable beside the name (1000 twips cut it).
    list.widths = {1500, 5500, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    list.headings[0] = QStringLiteral("Number");
    list.headings[1] = QStringLiteral("Name");

    auto& s = session();
    // A list that finds nothing hands back nothing: the line's details go.
    for (int v = 1; v <= 10; ++v)
        s.pickValue(v).clear();
    frmListView::ShowForm(list);
    // Back to the window the list was opened from.
    TxMove->window()->activateWindow();

    if (!TxMove->isVisible())
        TxMove->show();
    TxMove->setFocus(Qt::OtherFocusReason);
    TxMove->setText(s.pickValue(1));
    setCell(curRow, col(BillColumn::PhoneNo), s.pickValue(1));
    setCell(curRow, col(BillColumn::Name), s.pickValue(2));
    setCell(curRow, col(BillColumn::Deduct), deductChoice(s.pickValue(3)));
    // Nothing chosen leaves them empty, as the number.
    const auto amount = [](const QString& value) { return value.isEmpty() ? value : cellAmountText(value); };
    setCell(curRow, col(BillColumn::Cug), amount(s.pickValue(4)));
    setCell(curRow, col(BillColumn::Allowance), amount(s.pickValue(5)));
    for (int c = col(BillColumn::EmpSlno); c <= col(BillColumn::Designation); ++c)
        setCell(curRow, c, s.pickValue(c - col(BillColumn::EmpSlno) + 6));
    for (int v = 1; v <= 10; ++v)
        s.pickValue(v).clear();
}

void BillLinesGrid::enterCell()
{
    const QString typed = TxMove->text().toUpper();
    switch (static_cast<BillColumn>(curCol)) {
    case BillColumn::PhoneNo: {
        const QString number = typed.trimmed();
        if (number.isEmpty()) {
            if (curRow != 1)
                emit linesFinished();
            return;
        }
        if (db().query(QStringLiteral("Select * from corvina.acc_telnomaster where tel_no=?"), {number}).eof()) {
            showCritical(kNumberMissing);
            PlaceEditor();
            return;
        }
        setNumber(curRow, number);
        if (cell(curRow, col(BillColumn::Name)).isEmpty()) {
            // Typed rather than chosen with F1: the line has no subscriber.
            showCritical(kDetailsMissing);
            // A code typed earlier for the line stays.
            if (cell(curRow, col(BillColumn::BillNo)).trimmed().isEmpty())
                setCell(curRow, col(BillColumn::BillNo), QStringLiteral("0.00"));
            PlaceEditor();
            return;
        }
        if (CheckDuplicateNumber()) {
            setCell(curRow, col(BillColumn::PhoneNo), QString());
            setCell(curRow, col(BillColumn::Name), QString());
        } else if (confirmNumberBilledOnce(curRow)) {
            curCol = col(BillColumn::BillNo);
        }
        break;
    }
    case BillColumn::BillNo:
        // The code is stored as a number: text that is no plain number would
        // be lost, so it stays in the editor to be put right.
        if (!typed.trimmed().isEmpty() && !isPlainNumber(typed.trimmed())) {
            showCritical(kDetailsMissing);
            TxMove->setText(typed);
            TxMove->setFocus();
            return;
        }
        // Nor may the column round it or refuse it at the save.
        if (!typed.trimmed().isEmpty() && !fitsColumn(typed, BillColumn::BillNo)) {
            showCritical(notStorableText(BillColumn::BillNo));
            TxMove->setText(typed);
            TxMove->setFocus();
            return;
        }
        setCell(curRow, curCol, typed);
        if (typed.trimmed().isEmpty())
            showCritical(kDetailsMissing);
        else
            curCol = col(cellAfterEnter({curRow, BillColumn::BillNo}).column);
        break;
    case BillColumn::BillAmt:
        setCell(curRow, curCol, typed);
        if (typed.trimmed().isEmpty()) {
            showCritical(kAmountMissing);
        } else {
            BillLine line = row(curRow);
            applyDeduction(line);
            setCell(curRow, col(BillColumn::SalDed), line.trans_deduct_amt);
            ComputeGrandTotal();
            curCol = col(cellAfterEnter({curRow, BillColumn::BillAmt}).column);
        }
        break;
    case BillColumn::Sort:
        // Typed as an amount, kept as the number it is ("7", not "7.00"), as
        // a stored line shows it.
        setCell(curRow, curCol, typed.trimmed().isEmpty() ? typed : plainNumberText(typed));
        if (typed.trimmed().isEmpty()) {
            showCritical(kDetailsMissing);
        } else {
            const GridCell next = cellAfterEnter({curRow, BillColumn::Sort});
            curRow = next.row;
            curCol = col(next.column);
        }
        break;
    default:
        break;
    }
    PlaceEditor();
    ComputeGrandTotal();
}

void BillLinesGrid::tabTo(bool forward)
{
    const GridCell from{curRow, static_cast<BillColumn>(curCol)};
    // Typing in the cell is taken as Enter takes it; a refusal keeps the editor there.
    if (editorHoldsTyping() && !commitEditor())
        return;
    const std::optional<GridCell> to = forward ? cellAfterTab(rows(), from) : cellBeforeTab(from);
    if (!to) {
        // Out of the grid: forwards to the bill's remarks, backwards to the field before the grid.
        TxMove->hide();
        if (forward)
            emit linesFinished();
        else
            emit leftBackwards();
        return;
    }
    curRow = to->row;
    curCol = col(to->column);
    PlaceEditor();
}

void BillLinesGrid::moveUpDown(bool up)
{
    if (curCol == col(BillColumn::PhoneNo)) {
        setNumber(curRow, TxMove->text());
        const bool duplicate = !(up && curRow == 1) && CheckDuplicateNumber();
        if (duplicate) {
            setCell(curRow, col(BillColumn::PhoneNo), QString());
            setCell(curRow, col(BillColumn::Name), QString());
        } else if (up) {
            curRow = std::max(1, curRow - 1);
        } else {
            ++curRow;
        }
    }
    // In Bill No, Bill Amt and Sort the editor goes back on its cell and what
    // was typed is dropped: those cells are committed by Enter only.
    PlaceEditor();
    if (!up)
        SelectAllText(TxMove);
}

void BillLinesGrid::removeLine()
{
    model_->removeLine(curRow - 1);
    // Every other line stays; the grid keeps at least its 20 empty-grid rows.
    if (model_->rowCount() < kEmptyLines)
        setLineRows(kEmptyLines);
    curCol = col(BillColumn::PhoneNo);
    ComputeGrandTotal();
    PlaceEditor();
}

bool BillLinesGrid::confirmNumberBilledOnce(int row)
{
    if (!billMonth_)
        return true;
    const BillMonth bill = billMonth_();
    const QString number = cell(row, col(BillColumn::PhoneNo));
    const QString other = otherBillsOfMonth(bill, {number}).value(billedAgainKey(number));
    return other.isEmpty() || askBillAgain(row, other, bill);
}

bool BillLinesGrid::CheckBilledElsewhere()
{
    if (!billMonth_)
        return true;
    const BillMonth bill = billMonth_();
    const QVector<BillLine>& all = model_->rows();
    QStringList numbers;
    for (const BillLine& line : all)
        if (line.isLine())
            numbers << line.trans_tel_no;
    const QHash<QString, QString> others = otherBillsOfMonth(bill, numbers);
    if (others.isEmpty())
        return true;
    for (int row = 1; row < rowCount(); ++row) {
        const BillLine line = this->row(row);
        if (!line.isLine())
            continue;
        const QString other = others.value(billedAgainKey(line.trans_tel_no));
        if (other.isEmpty() || askBillAgain(row, other, bill))
            continue;
        // The emptied line shown, for the clerk to see what goes.
        if (entering_) {
            curRow = row;
            curCol = col(BillColumn::PhoneNo);
            PlaceEditor();
        }
        ComputeGrandTotal();
        return false;
    }
    return true;
}

QString BillLinesGrid::billAgainAnswerKey(const QString& number, const QString& otherBillNo,
                                          const BillMonth& bill) const
{
    return QStringList{billedAgainKey(number), otherBillNo.trimmed(), bill.provider.trimmed().toUpper(),
                       billMonthText(bill.month)}
        .join(QLatin1Char('\n'));
}

bool BillLinesGrid::askBillAgain(int row, const QString& otherBillNo, const BillMonth& bill)
{
    const QString number = cell(row, col(BillColumn::PhoneNo));
    const QString key = billAgainAnswerKey(number, otherBillNo, bill);
    if (billedAgain_.contains(key))
        return true;
    if (askYesNo(billedAgainQuestion(number, otherBillNo, bill.month))) {
        billedAgain_.insert(key);
        return true;
    }
    // As if the number had never been chosen.
    model_->setLine(row - 1, BillLine{});
    return false;
}
