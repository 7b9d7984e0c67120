-- The tables of one financial-year database. Run after USE of that database.

CREATE TABLE IF NOT EXISTS numbersetup (
  no_id    VARCHAR(40) NOT NULL PRIMARY KEY,
  no_value VARCHAR(40) NOT NULL DEFAULT ''
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS acc_companymaster (
  comp_code     VARCHAR(10) NOT NULL PRIMARY KEY,
  comp_name     VARCHAR(100) NOT NULL DEFAULT '',
  comp_priority INT NOT NULL DEFAULT 0
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS acc_lockmaster (
  lock_id   INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_id   INT NOT NULL,
  lock_form VARCHAR(60) NOT NULL DEFAULT '',
  KEY user_id (user_id)
) ENGINE=InnoDB;

-- Numbers of events; a bill of the event's unit and company may not take one.
CREATE TABLE IF NOT EXISTS acc_eventexp (
  event_slno VARCHAR(20) NOT NULL PRIMARY KEY,
  comp_code  VARCHAR(10) NOT NULL DEFAULT '',
  unit_code  VARCHAR(10) NOT NULL DEFAULT ''
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS acc_tel_exp (
  unit_code      VARCHAR(10) NOT NULL DEFAULT '',
  comp_code      VARCHAR(10) NOT NULL DEFAULT '',
  tel_bill_no    VARCHAR(20) NOT NULL,
  tel_prov_code  VARCHAR(20) NOT NULL DEFAULT '',
  tel_entry_date DATE NULL,
  tel_bill_month DATE NULL,
  tel_remarks    VARCHAR(255) NOT NULL DEFAULT '',
  tel_bill_amt   DECIMAL(14,2) NOT NULL DEFAULT 0,
  tel_finalise   TINYINT NOT NULL DEFAULT 0,
  tel_file_sha256 CHAR(64) NULL,  -- the provider's file the lines were imported from
  row_version INT NOT NULL DEFAULT 0,  -- raised by every update
  created_by INT NULL, created_date DATE NULL, created_time TIME NULL,
  modified_by INT NULL, modified_date DATE NULL, modified_time TIME NULL,
  PRIMARY KEY (tel_bill_no),
  KEY bill_month (tel_bill_month, tel_prov_code),
  KEY bill_file (tel_prov_code, tel_file_sha256)
) ENGINE=InnoDB;

-- The lines of a bill exist only with their bill.
CREATE TABLE IF NOT EXISTS acc_tel_exp_trans (
  trans_id         INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  unit_code        VARCHAR(10) NOT NULL DEFAULT '',
  comp_code        VARCHAR(10) NOT NULL DEFAULT '',
  trans_bill_no    VARCHAR(20) NOT NULL,
  trans_slno       DECIMAL(12,2) NOT NULL DEFAULT 0,
  trans_tel_no     VARCHAR(30) NOT NULL DEFAULT '',
  trans_sub_code   VARCHAR(20) NOT NULL DEFAULT '',
  trans_bill_code  DECIMAL(22,2) NOT NULL DEFAULT 0,
  trans_bill_amt   DECIMAL(12,2) NOT NULL DEFAULT 0,
  trans_sal_cut    TINYINT NOT NULL DEFAULT 0,
  trans_cug        DECIMAL(12,2) NOT NULL DEFAULT 0,
  trans_allowance  DECIMAL(12,2) NOT NULL DEFAULT 0,
  trans_deduct_amt DECIMAL(12,2) NOT NULL DEFAULT 0,
  trans_unit_code  VARCHAR(10) NOT NULL DEFAULT '',
  trans_comp_code  VARCHAR(10) NOT NULL DEFAULT '',
  trans_dept_code  VARCHAR(10) NOT NULL DEFAULT '',
  trans_desig_code VARCHAR(10) NOT NULL DEFAULT '',
  KEY trans_bill_no (trans_bill_no, trans_slno),
  KEY trans_tel_no (trans_tel_no),
  -- A bill's amounts read from the index alone: the charts add up two years of lines.
  KEY bill_amounts (trans_bill_no, trans_bill_amt, trans_cug, trans_deduct_amt),
  CONSTRAINT trans_bill FOREIGN KEY (trans_bill_no) REFERENCES acc_tel_exp (tel_bill_no)
    ON UPDATE CASCADE ON DELETE CASCADE
) ENGINE=InnoDB;

-- The user groups live in corvina; queries that name them without a database
-- run here, in the year's database, and find them through this view.
CREATE OR REPLACE SQL SECURITY INVOKER VIEW usergroups AS
  SELECT user_group_code, user_group_name FROM corvina.usergroups;
