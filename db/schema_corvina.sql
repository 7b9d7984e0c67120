-- The program's own database: masters, users, units, companies, financial
-- years, numbering and the version of the program the data belongs to.
CREATE DATABASE IF NOT EXISTS corvina DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE corvina;

CREATE TABLE IF NOT EXISTS versionmaster (
  pack_code    VARCHAR(10) NOT NULL PRIMARY KEY,
  version_code VARCHAR(20) NOT NULL DEFAULT ''
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS ac_fin_year (
  ac_id        INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  unit_code    VARCHAR(10) NOT NULL DEFAULT '',
  ac_from_date DATE NOT NULL,
  ac_to_date   DATE NOT NULL,
  ac_period    VARCHAR(30) NOT NULL DEFAULT '',
  ac_db_name   VARCHAR(64) NOT NULL DEFAULT '',
  ac_default   TINYINT NOT NULL DEFAULT 0,
  KEY ac_from_date (ac_from_date)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS numbersetup (
  no_id    VARCHAR(40) NOT NULL PRIMARY KEY,
  no_value VARCHAR(40) NOT NULL DEFAULT ''
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS unitmaster (
  unit_code     VARCHAR(10) NOT NULL PRIMARY KEY,
  unit_name     VARCHAR(100) NOT NULL DEFAULT '',
  unit_priority INT NOT NULL DEFAULT 0
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS unitaccess (
  user_id      INT NOT NULL,
  unit_code    VARCHAR(10) NOT NULL,
  unit_app_acc TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, unit_code)
) ENGINE=InnoDB;

-- A row bars the user from the company.
CREATE TABLE IF NOT EXISTS compaccess (
  user_id   INT NOT NULL,
  comp_code VARCHAR(10) NOT NULL,
  PRIMARY KEY (user_id, comp_code)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS acc_companymaster (
  comp_code     VARCHAR(10) NOT NULL PRIMARY KEY,
  comp_name     VARCHAR(100) NOT NULL DEFAULT '',
  comp_priority INT NOT NULL DEFAULT 0
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS usergroups (
  user_group_code INT NOT NULL PRIMARY KEY,
  user_group_name VARCHAR(60) NOT NULL DEFAULT ''
) ENGINE=InnoDB;

-- user_password holds a salted Argon2id hash.
CREATE TABLE IF NOT EXISTS userdetails (
  unit_code          VARCHAR(10) NOT NULL DEFAULT '',
  user_id            INT NOT NULL PRIMARY KEY,
  user_name          VARCHAR(50) NOT NULL,
  user_password      VARCHAR(255) NOT NULL DEFAULT '',
  user_group_code    INT NOT NULL DEFAULT 0,
  user_admin         INT NOT NULL DEFAULT 0,
  user_login_tel     TINYINT NOT NULL DEFAULT 1,
  user_type          TINYINT NOT NULL DEFAULT 0,
  user_login_allowed TINYINT NOT NULL DEFAULT 1,
  row_version INT NOT NULL DEFAULT 0,  -- raised by every update
  created_by INT NULL, created_date DATE NULL, created_time TIME NULL,
  modified_by INT NULL, modified_date DATE NULL, modified_time TIME NULL,
  UNIQUE KEY user_name (user_name)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS acc_ph_ser_prov (
  unit_code   VARCHAR(10) NOT NULL DEFAULT '',
  comp_code   VARCHAR(10) NOT NULL DEFAULT '',
  prov_code   VARCHAR(20) NOT NULL PRIMARY KEY,
  prov_name   VARCHAR(100) NOT NULL DEFAULT '',
  cancel_flag TINYINT NOT NULL DEFAULT 0,
  row_version INT NOT NULL DEFAULT 0,  -- raised by every update
  created_by INT NULL, created_date DATE NULL, created_time TIME NULL,
  modified_by INT NULL, modified_date DATE NULL, modified_time TIME NULL,
  KEY comp_name (comp_code, prov_name)
) ENGINE=InnoDB;

-- The headings of the columns a provider's bill files were imported by last,
-- so that the next month's file maps itself on every workstation.
CREATE TABLE IF NOT EXISTS acc_bill_import_map (
  prov_code      VARCHAR(20) NOT NULL PRIMARY KEY,
  map_number     VARCHAR(100) NOT NULL DEFAULT '',
  map_amount     VARCHAR(100) NOT NULL DEFAULT '',
  map_code       VARCHAR(100) NOT NULL DEFAULT '',
  row_version INT NOT NULL DEFAULT 0,  -- raised by every update
  modified_by INT NULL, modified_date DATE NULL, modified_time TIME NULL
) ENGINE=InnoDB;

-- A company's thresholds of an unusual bill line: more than unusual_factor
-- times the median of the number's earlier months and more than
-- unusual_above over it.
CREATE TABLE IF NOT EXISTS acc_unusual_settings (
  comp_code      VARCHAR(10) NOT NULL PRIMARY KEY,
  unusual_factor DECIMAL(6,2) NOT NULL DEFAULT 1.50,
  unusual_above  DECIMAL(14,2) NOT NULL DEFAULT 200.00,
  row_version INT NOT NULL DEFAULT 0,  -- raised by every update
  modified_by INT NULL, modified_date DATE NULL, modified_time TIME NULL
) ENGINE=InnoDB;

-- Who held a number when: a period per subscriber, CUG, allowance and deduct
-- flag of a number (hist_to NULL while it lasts), written with the number's save.
CREATE TABLE IF NOT EXISTS acc_telno_history (
  hist_id        INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  unit_code      VARCHAR(10) NOT NULL DEFAULT '',
  comp_code      VARCHAR(10) NOT NULL DEFAULT '',
  tel_slno       VARCHAR(20) NOT NULL,
  tel_no         VARCHAR(30) NOT NULL DEFAULT '',
  tel_sub_code   VARCHAR(20) NOT NULL DEFAULT '',
  tel_cug        DECIMAL(12,2) NOT NULL DEFAULT 0,
  tel_allowance  DECIMAL(12,2) NOT NULL DEFAULT 0,
  tel_deduct_sal INT NOT NULL DEFAULT -1,
  hist_from      DATE NOT NULL,
  hist_to        DATE NULL,
  changed_by INT NULL, changed_date DATE NULL, changed_time TIME NULL,
  KEY number_period (unit_code, comp_code, tel_slno, hist_to),
  KEY holder (tel_sub_code, hist_from)
) ENGINE=InnoDB;

CREATE TABLE IF NOT EXISTS acc_ph_ser_type (
  unit_code   VARCHAR(10) NOT NULL DEFAULT '',
  comp_code   VARCHAR(10) NOT NULL DEFAULT '',
  ser_code    VARCHAR(20) NOT NULL PRIMARY KEY,
  ser_name    VARCHAR(100) NOT NULL DEFAULT '',
  cancel_flag TINYINT NOT NULL DEFAULT 0,
  row_version INT NOT NULL DEFAULT 0,  -- raised by every update
  created_by INT NULL, created_date DATE NULL, created_time TIME NULL,
  modified_by INT NULL, modified_date DATE NULL, modified_time TIME NULL,
  KEY comp_name (comp_code, ser_name)
) ENGINE=InnoDB;

-- tel_outgoing, tel_deduct_sal: 0 = Yes, 1 = No, -1 = nothing chosen.
-- tel_status: 0 = in use, 1 = disconnected. tel_flag: 1 = private, 0 = public.
CREATE TABLE IF NOT EXISTS acc_telnomaster (
  unit_code         VARCHAR(10) NOT NULL DEFAULT '',
  comp_code         VARCHAR(10) NOT NULL DEFAULT '',
  tel_slno          VARCHAR(20) NOT NULL,
  tel_ac_code       VARCHAR(40) NOT NULL DEFAULT '',
  tel_no            VARCHAR(30) NOT NULL DEFAULT '',
  tel_std_code      VARCHAR(10) NOT NULL DEFAULT '',
  tel_short_code    VARCHAR(10) NOT NULL DEFAULT '',
  tel_provider_code VARCHAR(20) NOT NULL DEFAULT '',
  tel_service_code  VARCHAR(20) NOT NULL DEFAULT '',
  tel_sub_code      VARCHAR(20) NOT NULL DEFAULT '',
  tel_remarks       VARCHAR(255) NOT NULL DEFAULT '',
  tel_outgoing      INT NOT NULL DEFAULT -1,
  tel_deduct_sal    INT NOT NULL DEFAULT -1,
  tel_cug           DECIMAL(12,2) NOT NULL DEFAULT 0,
  tel_allowance     DECIMAL(12,2) NOT NULL DEFAULT 0,
  tel_issue_date    DATE NULL,
  tel_status        TINYINT NOT NULL DEFAULT 0,
  tel_cancel_date   DATE NULL,
  tel_return_date   DATE NULL,
  tel_flag          TINYINT NOT NULL DEFAULT 0,
  row_version INT NOT NULL DEFAULT 0,  -- raised by every update
  created_by INT NULL, created_date DATE NULL, created_time TIME NULL,
  modified_by INT NULL, modified_date DATE NULL, modified_time TIME NULL,
  -- The number while it is in use, NULL once disconnected: the unique key
  -- lets one row at a time have a number in use, whoever saves it.
  tel_no_in_use     VARCHAR(30) AS (IF(tel_status = 0, tel_no, NULL)) PERSISTENT,
  PRIMARY KEY (unit_code, comp_code, tel_slno),
  UNIQUE KEY tel_no_in_use (tel_no_in_use),
  KEY tel_slno (tel_slno),
  KEY tel_no (tel_no, tel_status),
  KEY tel_sub_code (tel_sub_code),
  KEY tel_provider (tel_provider_code, tel_status)
) ENGINE=InnoDB;
