-- The human-resources database; the program only reads it.
CREATE DATABASE IF NOT EXISTS za0910 DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE za0910;

CREATE TABLE IF NOT EXISTS hr_department (
  comp_code VARCHAR(10) NOT NULL,
  dept_code VARCHAR(10) NOT NULL,
  dept_name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (comp_code, dept_code),
  KEY dept_code (dept_code)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS hr_designation (
  comp_code  VARCHAR(10) NOT NULL,
  desig_code VARCHAR(10) NOT NULL,
  desig_name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (comp_code, desig_code),
  KEY desig_code (desig_code)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS hr_employee (
  emp_slno       VARCHAR(20) NOT NULL PRIMARY KEY,
  emp_code_char  VARCHAR(6) NOT NULL DEFAULT '',
  emp_code       INT NOT NULL DEFAULT 0,
  emp_name       VARCHAR(100) NOT NULL DEFAULT '',
  emp_dept_code  VARCHAR(10) NOT NULL DEFAULT '',
  emp_desig_code VARCHAR(10) NOT NULL DEFAULT '',
  emp_unit_code  VARCHAR(10) NOT NULL DEFAULT '',
  comp_code      VARCHAR(10) NOT NULL DEFAULT '',
  emp_disable    TINYINT NOT NULL DEFAULT 0,
  emp_mail       VARCHAR(120) NOT NULL DEFAULT '',
  KEY emp_name (emp_name)
) ENGINE=InnoDB;
