#pragma once
// The employee with department and designation of the company, company name
// and unit name: the join that the subscriber pick list, the numbers list and
// the benchmarks share. Both comp_code markers take the session's company.
#include "widgets/pick_list.h"

#include <QString>

// " Left Outer Join ... hr_department ... hr_designation ... " with two
// markers: the company of the department and of the designation.
inline const QString kEmployeeDeptJoin = QStringLiteral(
    " Left Outer Join za0910.hr_department on dept_code=emp_dept_code and za0910.hr_department.comp_code=? Left "
    "Outer join za0910.hr_designation on desig_code=emp_desig_code and za0910.hr_designation.comp_code=? ");

// The subscriber pick list's columns over every employee: code, name,
// department, designation, company, unit, serial number. Two markers (the
// company, twice); a where clause follows.
inline const QString kEmployeePickQuery = QStringLiteral(
    "Select concat(emp_code_char,emp_code),emp_name,dept_name,desig_name,comp_name,unit_name,emp_slno from  "
    "za0910.hr_employee") + kEmployeeDeptJoin + QStringLiteral(
    "Left Outer Join corvina.acc_companymaster on corvina.acc_companymaster.comp_code=za0910.hr_employee.comp_code "
    "Left Outer Join  corvina.unitmaster on corvina.unitmaster.unit_code=za0910.hr_employee.emp_unit_code");

// The subscriber pick list: every employee of the typed name (all when none
// is typed), by name; those who have left only with `withLeft`. Its columns
// are those of kEmployeePickQuery, the serial number seventh.
inline PickListRequest employeePickRequest(const QString& company, const QString& typed, bool withLeft)
{
    PickListRequest list;
    list.query = kEmployeePickQuery;
    list.params = {company, company};
    QStringList conditions;
    if (!typed.trimmed().isEmpty()) {
        conditions << QStringLiteral("emp_name like ?");
        list.params << QStringLiteral("%") + typed.trimmed() + QStringLiteral("%");
    }
    if (!withLeft)
        conditions << QStringLiteral("emp_disable=0");
    if (!conditions.isEmpty())
        list.query += QStringLiteral(" Where ") + conditions.join(QStringLiteral(" and "));
    list.query += QStringLiteral(" order by emp_name");
    list.displayFields = 7;
    list.formWidth = 14000;
    list.widths = {1000, 3000, 2000, 3000, 3000, 2000, 0, 0, 0, 0, 0};
    const char* const headings[] = {"Code", "Name", "Department", "Designation", "Company", "Unit"};
    for (size_t c = 0; c < std::size(headings); ++c)
        list.headings[c] = QString::fromLatin1(headings[c]);
    return list;
}
