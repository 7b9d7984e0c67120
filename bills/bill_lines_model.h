#pragma once
// The lines of a bill as a table: one BillLine per row, the columns of
// BillColumn. The grid on screen shows it and the floating editor writes into
// it; lines may as well come from elsewhere (a provider's bill file) through
// setLines() or setCell(). Rows here count from 0; the row number column
// (SlNo) is computed, never stored.
#include "bills/bill_lines.h"
#include "bills/unusual_lines.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QVector>

class BillLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BillLinesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Grows or shrinks to count rows; new rows are empty.
    void resize(int count);
    // Replaces every row: the lines, then empty rows up to at least minimumRows.
    void setLines(const QVector<BillLine>& lines, int minimumRows);
    void removeLine(int row);

    const QVector<BillLine>& rows() const { return rows_; }
    const BillLine& line(int row) const { return rows_.at(row); }
    QString cell(int row, BillColumn column) const;
    void setCell(int row, BillColumn column, const QString& text);
    void setLine(int row, const BillLine& line);

    // What the Bill Amt cells are judged against: the bill's month, the
    // company's thresholds and the numbers' earlier months (by
    // billedAgainKey). An unusual amount is coloured, and its tooltip gives
    // the median and its months.
    void setUnusualBasis(const QDate& month, const unusual::Thresholds& thresholds);
    void addEarlierMonths(const QHash<QString, QVector<unusual::MonthAmount>>& months);
    const QDate& unusualMonth() const { return unusualMonth_; }
    // The finding of a row's line; none for a row without a number or amount.
    std::optional<unusual::Finding> unusualFinding(int row) const;
    int unusualCount() const;

private:
    QVector<BillLine> rows_;
    QDate unusualMonth_;
    unusual::Thresholds thresholds_;
    QHash<QString, QVector<unusual::MonthAmount>> earlier_;
};
