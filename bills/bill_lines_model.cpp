/*
 * Holds the lines of a bill in rows_ and serves them to views through Qt's table model interface:
 * data() gives each cell's text, its alignment from kLook, and, for Bill Amt only, a colour and
 * tooltip taken from the row's unusual-amount finding. Edits arrive through setData, setCell or
 * setLine, and the last two grow the table to reach the row they write. resize, setLines and
 * removeLine change the row count inside the begin/end notifications that attached views rely on.
 * Findings depend on setUnusualBasis having given a valid month and on addEarlierMonths having
 * supplied each number's earlier amounts.
 */
#include "bills/bill_lines_model.h"

#include "bills/bill_month.h"

#include <QColor>

namespace {

// A column's heading and whether its cells align right; kLook is indexed by column number, so its
// entries must stay in BillColumn order.
struct ColumnLook {
    const char* heading;
    bool right;
};
constexpr ColumnLook kLook[kBillColumnCount] = {
    {"Sl No", false},    {"Phone No", false},   {"Name", false},       {"Bill No", true},
    {"Bill Amt", true},  {"Deduct", true},      {"Cug", true},         {"Allowance", true},
    {"Sal Ded.", true},  {"", false},           {"Unit", false},       {"Company.", false},
    {"Department", false}, {"Designation", false}, {"Sort", true},
};

}  // namespace

BillLinesModel::BillLinesModel(QObject* parent) : QAbstractTableModel(parent) {}

int BillLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BillLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kBillColumnCount; }

QVariant BillLinesModel::data(const QModelIndex& index, int role) const
{
    // Indexes past the stored rows give no data rather than reading outside rows_.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const auto column = static_cast<BillColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == BillColumn::SlNo)
            return QString::number(index.row() + 1);
        return billCellText(rows_.at(index.row()), column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue((kLook[index.column()].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    // Both roles come only from the Bill Amt column and only when the row has a finding; the
    // colour needs the finding to be unusual, while the tooltip is given for any finding.
    case Qt::ToolTipRole: {
        if (column != BillColumn::BillAmt)
            return {};
        const std::optional<unusual::Finding> finding = unusualFinding(index.row());
        if (!finding)
            return {};
        if (role == Qt::BackgroundRole)
            return finding->unusual ? QVariant(QColor(255, 200, 140)) : QVariant();
        return unusual::findingText(*finding, cellCents(rows_.at(index.row()).trans_bill_amt));
    }
    default:
        return {};
    }
}

void BillLinesModel::setUnusualBasis(const QDate& month, const unusual::Thresholds& thresholds)
{
    unusualMonth_ = month;
    thresholds_ = thresholds;
    // Earlier months gathered for the previous basis are dropped, so they must be added again;
    // dataChanged on the whole Bill Amt column makes views repaint colours and tooltips.
    earlier_.clear();
    if (!rows_.isEmpty())
        emit dataChanged(index(0, static_cast<int>(BillColumn::BillAmt)),
                         index(static_cast<int>(rows_.size()) - 1, static_cast<int>(BillColumn::BillAmt)));
}

void BillLinesModel::addEarlierMonths(const QHash<QString, QVector<unusual::MonthAmount>>& months)
{
    // A number already held has its months replaced, not merged.
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        earlier_.insert(it.key(), it.value());
    if (!rows_.isEmpty())
        emit dataChanged(index(0, static_cast<int>(BillColumn::BillAmt)),
                         index(static_cast<int>(rows_.size()) - 1, static_cast<int>(BillColumn::BillAmt)));
}

std::optional<unusual::Finding> BillLinesModel::unusualFinding(int row) const
{
    if (!unusualMonth_.isValid() || row < 0 || row >= rows_.size())
        return std::nullopt;
    const BillLine& line = rows_.at(row);
    if (!line.isLine() || line.trans_bill_amt.trimmed().isEmpty())
        return std::nullopt;
    // Earlier amounts are looked up by billedAgainKey of the number; a number with none read is
    // judged against an empty list.
    return unusual::judge(cellCents(line.trans_bill_amt), unusualMonth_,
                          earlier_.value(billedAgainKey(line.trans_tel_no)), thresholds_);
}

int BillLinesModel::unusualCount() const
{
    int count = 0;
    for (int row = 0; row < rows_.size(); ++row) {
        const std::optional<unusual::Finding> finding = unusualFinding(row);
        count += finding && finding->unusual ? 1 : 0;
    }
    return count;
}

bool BillLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The row number column is refused because it is computed, and only EditRole writes.
    if (!index.isValid() || role != Qt::EditRole || index.column() == static_cast<int>(BillColumn::SlNo))
        return false;
    setCell(index.row(), static_cast<BillColumn>(index.column()), value.toString());
    return true;
}

QVariant BillLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < kBillColumnCount) {
        if (role == Qt::DisplayRole)
            return QString::fromLatin1(kLook[section].heading);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Vertical headers count from 1, so model row 0 shows as 1.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

void BillLinesModel::resize(int count)
{
    const int now = static_cast<int>(rows_.size());
    if (count > now) {
        // Growing from 20 to 30 rows announces rows 20 to 29 before they exist.
        beginInsertRows({}, now, count - 1);
        rows_.resize(count);
        endInsertRows();
    } else if (count < now) {
        beginRemoveRows({}, count, now - 1);
        rows_.resize(count);
        endRemoveRows();
    }
}

void BillLinesModel::setLines(const QVector<BillLine>& lines, int minimumRows)
{
    // A reset, because every row may change; with 3 lines and minimumRows 20 the table ends with
    // 17 empty rows after them, while 25 lines are all kept.
    beginResetModel();
    rows_ = lines;
    if (rows_.size() < minimumRows)
        rows_.resize(minimumRows);
    endResetModel();
}

void BillLinesModel::removeLine(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.remove(row);
    endRemoveRows();
    // The rows below took new numbers.
    if (row < rows_.size())
        emit dataChanged(index(row, 0), index(static_cast<int>(rows_.size()) - 1, 0));
}

QString BillLinesModel::cell(int row, BillColumn column) const
{
    if (row < 0 || row >= rows_.size())
        return {};
    if (column == BillColumn::SlNo)
        return QString::number(row + 1);
    return billCellText(rows_.at(row), column);
}

void BillLinesModel::setCell(int row, BillColumn column, const QString& text)
{
    if (row < 0 || column == BillColumn::SlNo)
        return;
    // Writing past the end grows the table first: row 25 of a 20-row table makes 26 rows.
    if (row >= rows_.size())
        resize(row + 1);
    QString* cell = billCell(rows_[row], column);
    // A column without a stored field yields no cell; writing the same text emits nothing.
    if (!cell || *cell == text)
        return;
    *cell = text;
    const QModelIndex at = index(row, static_cast<int>(column));
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void BillLinesModel::setLine(int row, const BillLine& line)
{
    if (row < 0)
        return;
    if (row >= rows_.size())
        resize(row + 1);
    rows_[row] = line;
    // The whole row is announced, as every field may have changed.
    emit dataChanged(index(row, 0), index(row, kBillColumnCount - 1));
}
