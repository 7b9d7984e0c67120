-- Demo data: two companies, three units, a few hundred employees and numbers,
-- an open financial year with several months of bills and a closed earlier one.
-- Demo passwords: admin / admin123, clerk / clerk123, auditor / audit123, kochi / kochi123.

USE corvina;

INSERT INTO versionmaster VALUES ('tel', 'V1.0');

INSERT INTO acc_companymaster VALUES
  ('QZ', 'Quillzeta Industries Ltd', 1),
  ('NV', 'Northvale Traders Pvt Ltd', 2);

INSERT INTO unitmaster VALUES
  ('TVM', 'Thiruvananthapuram', 1),
  ('KCH', 'Kochi', 2),
  ('CLT', 'Kozhikode', 3);

INSERT INTO ac_fin_year (unit_code, ac_from_date, ac_to_date, ac_period, ac_db_name, ac_default) VALUES
  ('TVM', '2025-04-01', '2026-03-31', '2025-2026', 'acc2526', 0),
  ('TVM', '2026-04-01', '2027-03-31', '2026-2027', 'acc2627', 1);

INSERT INTO usergroups VALUES (1, 'Administrators'), (2, 'Accounts'), (3, 'Audit');

INSERT INTO userdetails (unit_code, user_id, user_name, user_password, user_group_code, user_admin,
                         user_login_tel, user_type, user_login_allowed, created_by, created_date, created_time) VALUES
  ('TVM', 1, 'admin', '$argon2id$v=19$m=65536,t=2,p=1$eFaAuKpzcIygNH6+tO4GOw$BSBLRztgT1Ibq0KtjDQTwKRFZE4y5yB9yErjUImLPJw', 1, 1, 1, 0, 1, 1, '2026/04/01', '09:00:00'),
  ('TVM', 7, 'auditor', '$argon2id$v=19$m=65536,t=2,p=1$zArbStLUN0V0Xw8Rk2XW3g$WEQe9LQmIBPxsOA+WaBz9OntEVgCTnV33VTtQXZUZd8', 3, 0, 0, 0, 1, 1, '2026/04/01', '09:00:00'),
  ('TVM', 18, 'clerk', '$argon2id$v=19$m=65536,t=2,p=1$5YMiXZywnGCDhYgKhoyVrA$tT53UdMd7vm+HvVKuTZA8baWtJz6XQjJf3i56mjFMMg', 2, 0, 1, 0, 1, 1, '2026/04/01', '09:00:00'),
  ('KCH', 19, 'kochi', '$argon2id$v=19$m=65536,t=2,p=1$U08dWlXV+FsstD7ny+6coQ$iIjlDdvmLWjuW6SwhQDRHbZbwENguYLzeE0kmQbK2pM', 2, 0, 1, 1, 1, 1, '2026/04/01', '09:00:00');

INSERT INTO unitaccess VALUES
  (1, 'TVM', 0), (1, 'KCH', 0), (1, 'CLT', 0),
  (18, 'TVM', 0), (18, 'KCH', 0), (18, 'CLT', 1),
  (19, 'KCH', 0);

-- The clerk may not work in Northvale.
INSERT INTO compaccess VALUES (18, 'NV');

INSERT INTO acc_ph_ser_prov (unit_code, comp_code, prov_code, prov_name, cancel_flag, created_by, created_date, created_time) VALUES
  ('TVM', 'QZ', 'PSPTVM0000001', 'AIRLINK MOBILE', 0, 1, '2026/04/01', '09:00:00'),
  ('TVM', 'QZ', 'PSPTVM0000002', 'STATE TELECOM', 0, 1, '2026/04/01', '09:00:00'),
  ('TVM', 'QZ', 'PSPTVM0000003', 'FIBRENET BROADBAND', 0, 1, '2026/04/01', '09:00:00'),
  ('TVM', 'QZ', 'PSPTVM0000004', 'SKYWAVE MOBILE', 1, 1, '2026/04/01', '09:00:00'),
  ('TVM', 'NV', 'PSPNVT0000001', 'NORTHVALE AIRLINK MOBILE', 0, 1, '2026/04/01', '09:00:00');

INSERT INTO acc_ph_ser_type (unit_code, comp_code, ser_code, ser_name, cancel_flag, created_by, created_date, created_time) VALUES
  ('TVM', 'QZ', 'PSRTVM0000001', 'Landline', 0, 1, '2026/04/01', '09:00:00'),
  ('TVM', 'QZ', 'PSRTVM0000002', 'Mobile Postpaid', 0, 1, '2026/04/01', '09:00:00'),
  ('TVM', 'QZ', 'PSRTVM0000003', 'CUG Mobile', 0, 1, '2026/04/01', '09:00:00'),
  ('TVM', 'QZ', 'PSRTVM0000004', 'Broadband', 0, 1, '2026/04/01', '09:00:00'),
  ('TVM', 'NV', 'PSRNVT0000001', 'Northvale Mobile Postpaid', 0, 1, '2026/04/01', '09:00:00');

INSERT INTO numbersetup VALUES
  ('PSP_QZ_TVM', 'PSPTVM0000005'), ('PSR_QZ_TVM', 'PSRTVM0000005'),
  ('PSP_NV_TVM', 'PSPNVT0000002'), ('PSR_NV_TVM', 'PSRNVT0000002'),
  ('TL_QZ_TVM', 'TLTVM000301'), ('TL_QZ_KCH', 'TLKCH000301'), ('TL_QZ_CLT', 'TLCLT000301'),
  ('TL_NV_TVM', 'TLNVT000001'), ('TL_NV_KCH', 'TLNVK000001'), ('TL_NV_CLT', 'TLNVC000001');

-- Employees ------------------------------------------------------------------

USE za0910;

INSERT INTO hr_department (comp_code, dept_code, dept_name)
SELECT c.comp_code, CONCAT('D', LPAD(s.seq, 2, '0')),
       ELT(s.seq, 'Accounts', 'Administration', 'Engineering', 'Marketing', 'Production', 'Purchase', 'Sales', 'Stores')
FROM (SELECT 'QZ' AS comp_code UNION ALL SELECT 'NV') c, seq_1_to_8 s;

INSERT INTO hr_designation (comp_code, desig_code, desig_name)
SELECT c.comp_code, CONCAT('G', LPAD(s.seq, 2, '0')),
       ELT(s.seq, 'Manager', 'Deputy Manager', 'Assistant Manager', 'Officer', 'Senior Executive', 'Executive',
           'Assistant', 'Trainee')
FROM (SELECT 'QZ' AS comp_code UNION ALL SELECT 'NV') c, seq_1_to_8 s;

INSERT INTO hr_employee (emp_slno, emp_code_char, emp_code, emp_name, emp_dept_code, emp_desig_code, emp_unit_code,
                         comp_code, emp_disable, emp_mail)
SELECT CAST(s.seq AS CHAR),
       IF(s.seq <= 320, 'QZ', 'NV'),
       1000 + s.seq,
       CONCAT(ELT(1 + s.seq % 20, 'Anil', 'Beena', 'Chandran', 'Deepa', 'Eapen', 'Fathima', 'Gopal', 'Hari', 'Indu',
                  'Jacob', 'Kavitha', 'Lal', 'Meera', 'Nandan', 'Omana', 'Priya', 'Rajan', 'Suma', 'Thomas', 'Usha'),
              ' ',
              ELT(1 + FLOOR(s.seq / 20) % 19, 'Kumar', 'Nair', 'Menon', 'Pillai', 'Varghese', 'Joseph', 'Das', 'Iyer',
                  'Mathew', 'Krishnan', 'George', 'Panicker', 'Warrier', 'Kurian', 'Rao', 'Thampi', 'Abraham', 'Raj',
                  'Kartha')),
       CONCAT('D', LPAD(1 + s.seq % 8, 2, '0')),
       CONCAT('G', LPAD(1 + s.seq % 8, 2, '0')),
       ELT(1 + s.seq % 3, 'TVM', 'KCH', 'CLT'),
       IF(s.seq <= 320, 'QZ', 'NV'),
       IF(s.seq % 41 = 0, 1, 0),
       CONCAT('employee', s.seq, IF(s.seq <= 320, '@quillzeta.example', '@northvale.example'))
FROM seq_1_to_400 s;

-- Telephone numbers ------------------------------------------------------------

USE corvina;

INSERT INTO acc_telnomaster (unit_code, comp_code, tel_slno, tel_ac_code, tel_no, tel_std_code, tel_provider_code,
                             tel_service_code, tel_sub_code, tel_remarks, tel_outgoing, tel_deduct_sal, tel_cug,
                             tel_allowance, tel_issue_date, tel_status, tel_cancel_date, tel_flag,
                             created_by, created_date, created_time)
SELECT u.unit_code, 'QZ',
       CONCAT('TL', u.unit_code, LPAD(s.seq, 6, '0')),
       CONCAT('AC', 70000000 + s.seq * 3 + u.n),
       CONCAT(IF(s.seq % 4 = 3, '471', '94'), LPAD(4700000 + s.seq * 7 + u.n * 1000, IF(s.seq % 4 = 3, 7, 8), '0')),
       IF(s.seq % 4 = 3, '0471', ''),
       CASE s.seq % 4 WHEN 0 THEN 'PSPTVM0000001' WHEN 1 THEN 'PSPTVM0000002' WHEN 2 THEN 'PSPTVM0000002'
                      ELSE 'PSPTVM0000003' END,
       CASE s.seq % 4 WHEN 0 THEN 'PSRTVM0000002' WHEN 1 THEN 'PSRTVM0000003' WHEN 2 THEN 'PSRTVM0000003'
                      ELSE 'PSRTVM0000001' END,
       CAST(3 * (s.seq - 1) + u.n AS CHAR),
       IF(s.seq % 17 = 0, 'Second phone for field work', ''),
       IF(s.seq % 5 = 0, 1, 0),
       IF(s.seq % 3 = 0, 1, 0),
       IF(s.seq % 4 IN (1, 2), 199.00, 0.00),
       IF(s.seq % 3 = 0, 0.00, IF(s.seq % 2 = 0, 500.00, 350.00)),
       DATE_ADD('2024-06-01', INTERVAL s.seq * 3 DAY),
       IF(s.seq % 29 = 0, 1, 0),
       IF(s.seq % 29 = 0, '2026-09-30', NULL),
       IF(s.seq % 13 = 0, 1, 0),
       1, '2026/04/01', '09:00:00'
FROM seq_1_to_100 s,
     (SELECT 'TVM' AS unit_code, 1 AS n UNION ALL SELECT 'KCH', 2 UNION ALL SELECT 'CLT', 3) u;

-- Financial years --------------------------------------------------------------

USE acc2627;
INSERT INTO acc_companymaster SELECT * FROM corvina.acc_companymaster;
INSERT INTO numbersetup VALUES
  ('TLE_QZ_TVM', 'TLETVM000017'), ('TLE_QZ_KCH', 'TLEKCH000001'), ('TLE_QZ_CLT', 'TLECLT000001'),
  ('TLE_NV_TVM', 'TLENVT000001'), ('TLE_NV_KCH', 'TLENVK000001'), ('TLE_NV_CLT', 'TLENVC000001');
INSERT INTO acc_lockmaster (user_id, lock_form) VALUES (18, 'frmTelephoneExp');

-- One bill a month (April to November) from each mobile provider, a line per
-- number of that provider in use that month: a number disconnected later is
-- still billed for the months before (STATE TELECOM's numbers disconnected on
-- 30 September are in its bills of April to September). The bills up to
-- October are finalised; November's are open.
INSERT INTO acc_tel_exp (unit_code, comp_code, tel_bill_no, tel_prov_code, tel_entry_date, tel_bill_month,
                         tel_remarks, tel_finalise, created_by, created_date, created_time)
SELECT 'TVM', 'QZ', CONCAT('TLETVM', LPAD((m.seq - 1) * 2 + p.n, 6, '0')), p.prov_code,
       DATE_ADD(DATE_ADD('2026-04-10', INTERVAL m.seq - 1 MONTH), INTERVAL 5 DAY),
       DATE_ADD('2026-04-01', INTERVAL m.seq - 1 MONTH),
       CONCAT(p.prov_name, ' bill ', DATE_FORMAT(DATE_ADD('2026-04-01', INTERVAL m.seq - 1 MONTH), '%b %Y')),
       IF(m.seq < 8, 1, 0), 1, '2026/04/15', '10:00:00'
FROM seq_1_to_8 m,
     (SELECT 'PSPTVM0000001' AS prov_code, 'AIRLINK MOBILE' AS prov_name, 1 AS n
      UNION ALL SELECT 'PSPTVM0000002', 'STATE TELECOM', 2) p;

INSERT INTO acc_tel_exp_trans (unit_code, comp_code, trans_bill_no, trans_slno, trans_tel_no, trans_sub_code,
                               trans_bill_code, trans_bill_amt, trans_sal_cut, trans_cug, trans_allowance,
                               trans_deduct_amt, trans_unit_code, trans_comp_code, trans_dept_code, trans_desig_code)
SELECT b.unit_code, b.comp_code, b.tel_bill_no,
       ROW_NUMBER() OVER (PARTITION BY b.tel_bill_no ORDER BY t.tel_no),
       t.tel_no, t.tel_sub_code,
       880000 + MONTH(b.tel_bill_month),
       150 + (CAST(t.tel_sub_code AS UNSIGNED) * 37 + MONTH(b.tel_bill_month) * 53) % 900,
       IF(t.tel_deduct_sal = 0, 1, 0), t.tel_cug, t.tel_allowance, 0,
       e.emp_unit_code, e.comp_code, e.emp_dept_code, e.emp_desig_code
FROM acc_tel_exp b
JOIN corvina.acc_telnomaster t ON t.tel_provider_code = b.tel_prov_code
 AND (t.tel_status = 0 OR t.tel_cancel_date >= b.tel_bill_month)
JOIN za0910.hr_employee e ON e.emp_slno = t.tel_sub_code;

-- The salary deduction as the bill screen works it out: for a number whose
-- bill is deducted, what the bill exceeds the CUG amount and the allowance by.
UPDATE acc_tel_exp_trans
SET trans_deduct_amt = IF(trans_sal_cut = 1 AND trans_cug + trans_allowance < trans_bill_amt,
                          (trans_bill_amt - trans_cug) - trans_allowance, 0);

-- A bill's amount is the sum of its lines.
UPDATE acc_tel_exp b
SET tel_bill_amt = (SELECT COALESCE(SUM(trans_bill_amt), 0) FROM acc_tel_exp_trans WHERE trans_bill_no = b.tel_bill_no);

USE acc2526;
INSERT INTO acc_companymaster SELECT * FROM corvina.acc_companymaster;
INSERT INTO numbersetup VALUES
  ('TLE_QZ_TVM', 'TLETVM000003'), ('TLE_QZ_KCH', 'TLEKCH000001'), ('TLE_QZ_CLT', 'TLECLT000001'),
  ('TLE_NV_TVM', 'TLENVT000001'), ('TLE_NV_KCH', 'TLENVK000001'), ('TLE_NV_CLT', 'TLENVC000001');
INSERT INTO acc_tel_exp (unit_code, comp_code, tel_bill_no, tel_prov_code, tel_entry_date, tel_bill_month,
                         tel_remarks, tel_bill_amt, tel_finalise, created_by, created_date, created_time) VALUES
  ('TVM', 'QZ', 'TLETVM000001', 'PSPTVM0000001', '2026-02-12', '2026-02-01', 'AIRLINK MOBILE bill Feb 2026', 0, 1, 1, '2026/02/12', '10:00:00'),
  ('TVM', 'QZ', 'TLETVM000002', 'PSPTVM0000001', '2026-03-12', '2026-03-01', 'AIRLINK MOBILE bill Mar 2026', 0, 1, 1, '2026/03/12', '10:00:00');
INSERT INTO acc_tel_exp_trans (unit_code, comp_code, trans_bill_no, trans_slno, trans_tel_no, trans_sub_code,
                               trans_bill_code, trans_bill_amt, trans_sal_cut, trans_cug, trans_allowance,
                               trans_deduct_amt, trans_unit_code, trans_comp_code, trans_dept_code, trans_desig_code)
SELECT b.unit_code, b.comp_code, b.tel_bill_no, ROW_NUMBER() OVER (PARTITION BY b.tel_bill_no ORDER BY t.tel_no),
       t.tel_no, t.tel_sub_code, 770000 + MONTH(b.tel_bill_month), 240.00, IF(t.tel_deduct_sal = 0, 1, 0), t.tel_cug,
       t.tel_allowance, 0,
       e.emp_unit_code, e.comp_code, e.emp_dept_code, e.emp_desig_code
FROM acc_tel_exp b
JOIN corvina.acc_telnomaster t ON t.tel_provider_code = b.tel_prov_code
 AND (t.tel_status = 0 OR t.tel_cancel_date >= b.tel_bill_month)
JOIN za0910.hr_employee e ON e.emp_slno = t.tel_sub_code;
UPDATE acc_tel_exp_trans
SET trans_deduct_amt = IF(trans_sal_cut = 1 AND trans_cug + trans_allowance < trans_bill_amt,
                          (trans_bill_amt - trans_cug) - trans_allowance, 0);
UPDATE acc_tel_exp b
SET tel_bill_amt = (SELECT COALESCE(SUM(trans_bill_amt), 0) FROM acc_tel_exp_trans WHERE trans_bill_no = b.tel_bill_no);
