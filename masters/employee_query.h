#pragma once
// The employee with department and designation of the company, company name
// and unit name: the join that the subscriber pick list, the numbers list and
// the benchmarks share. Both comp_code markers take the session's company.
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
