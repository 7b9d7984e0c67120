#pragma once
// Per-user settings of the application "Corvina": the server address written
// at installation, the last user name, the connection credentials and the
// addresses of the update notice.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace settings {

QString value(const QString& section, const QString& key, const QString& fallback = {});
void setValue(const QString& section, const QString& key, const QString& value);
bool contains(const QString& section, const QString& key);

QString serverAddress();               // "ServerIp" / "ServerIP"
QString lastUserName();                // "Login" / "AUser"
void setLastUserName(const QString& name);

int serverPort();                      // "Connection" / "Port", default 3306
QString workstationUnit();             // "Workstation" / "UnitCode", empty when missing

QString makerAddress();                // shown in the version notice
QString publicUpdatePage();            // opened for a server off the site
QString siteUpdatePage();              // opened for the local machine or the site's servers
QStringList siteServerAddresses();     // the site's own database servers

// The ODBC connection string for the server address and database: the local
// machine (exactly "127.0.0.1") logs in with the local account, any other
// address with the network account.
// Where the settings are kept (on Linux ~/.config/Corvina/Corvina.conf).
QString filePath();

QString connectionString(const QString& serverAddress, const QString& database);

}  // namespace settings
