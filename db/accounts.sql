-- Accounts of the program's connection strings: root without a password on
-- this machine, quillbase for workstations of the network.
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
CREATE USER IF NOT EXISTS 'quillbase'@'%' IDENTIFIED BY 'silvermaples';
GRANT SELECT, INSERT, UPDATE, DELETE ON corvina.* TO 'quillbase'@'%';
GRANT SELECT ON za0910.* TO 'quillbase'@'%';
GRANT SELECT, INSERT, UPDATE, DELETE ON `acc%`.* TO 'quillbase'@'%';
FLUSH PRIVILEGES;
