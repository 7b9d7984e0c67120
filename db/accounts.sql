-- Accounts of the program's connection strings: root without a password from
-- this machine, quillbase for workstations of the network. Both have rights on
-- the program's databases only (corvina, za0910 and the years, acc....); year
-- databases named otherwise are granted by scripts/db-server. No right on the
-- server as a whole: no FILE, SUPER, SHUTDOWN, CREATE USER or GRANT OPTION.
-- scripts/db-server makes quillbase before these grants, with a password of
-- its own made at random.
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '';
GRANT ALL PRIVILEGES ON corvina.* TO 'root'@'127.0.0.1';
GRANT ALL PRIVILEGES ON za0910.* TO 'root'@'127.0.0.1';
GRANT ALL PRIVILEGES ON `acc%`.* TO 'root'@'127.0.0.1';
GRANT SELECT, INSERT, UPDATE, DELETE ON corvina.* TO 'quillbase'@'%';
GRANT SELECT ON za0910.* TO 'quillbase'@'%';
GRANT SELECT, INSERT, UPDATE, DELETE ON `acc%`.* TO 'quillbase'@'%';
