#pragma once
// One line of a telephone bill as the lines grid holds it: every cell is text,
// as typed or as loaded. Values are read from the cells only where they are
// computed with or stored (bills/salary_deduction.h, bills/bill_store.h).
#include <QString>

// The columns of GrTelephone, 0 to 14.
enum class BillColumn {
    SlNo = 0,      // the row number
    PhoneNo,       // trans_tel_no
    Name,          // emp_name
    BillNo,        // trans_bill_code, as typed
    BillAmt,       // trans_bill_amt, as typed
    Deduct,        // "Yes" / "No": trans_sal_cut
    Cug,           // trans_cug
    Allowance,     // trans_allowance
    SalDed,        // trans_deduct_amt
    EmpSlno,       // trans_sub_code (hidden)
    Unit,          // trans_unit_code (hidden)
    Company,       // trans_comp_code (hidden)
    Department,    // trans_dept_code (hidden)
    Designation,   // trans_desig_code (hidden)
    Sort,          // trans_slno
};
inline constexpr int kBillColumnCount = 15;

inline const QString kDeductYes = QStringLiteral("Yes");
inline const QString kDeductNo = QStringLiteral("No");

struct BillLine {
    QString trans_tel_no;
    QString emp_name;
    QString trans_bill_code;
    QString trans_bill_amt;
    QString trans_sal_cut;  // "Yes" or "No"
    QString trans_cug;
    QString trans_allowance;
    QString trans_deduct_amt;
    QString trans_sub_code;
    QString trans_unit_code;
    QString trans_comp_code;
    QString trans_dept_code;
    QString trans_desig_code;
    QString trans_slno;

    // A grid row is a line once it holds a number.
    bool isLine() const { return !trans_tel_no.trimmed().isEmpty(); }

    bool operator==(const BillLine&) const = default;
};

// The cell of a column; the row number (SlNo) is the grid's, not the line's.
inline QString* billCell(BillLine& line, BillColumn column)
{
    switch (column) {
    case BillColumn::SlNo: return nullptr;
    case BillColumn::PhoneNo: return &line.trans_tel_no;
    case BillColumn::Name: return &line.emp_name;
    case BillColumn::BillNo: return &line.trans_bill_code;
    case BillColumn::BillAmt: return &line.trans_bill_amt;
    case BillColumn::Deduct: return &line.trans_sal_cut;
    case BillColumn::Cug: return &line.trans_cug;
    case BillColumn::Allowance: return &line.trans_allowance;
    case BillColumn::SalDed: return &line.trans_deduct_amt;
    case BillColumn::EmpSlno: return &line.trans_sub_code;
    case BillColumn::Unit: return &line.trans_unit_code;
    case BillColumn::Company: return &line.trans_comp_code;
    case BillColumn::Department: return &line.trans_dept_code;
    case BillColumn::Designation: return &line.trans_desig_code;
    case BillColumn::Sort: return &line.trans_slno;
    }
    return nullptr;
}

inline QString billCellText(const BillLine& line, BillColumn column)
{
    const QString* cell = billCell(const_cast<BillLine&>(line), column);
    return cell ? *cell : QString();
}

inline void setBillCellText(BillLine& line, BillColumn column, const QString& text)
{
    if (QString* cell = billCell(line, column))
        *cell = text;
}
