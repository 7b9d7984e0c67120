#pragma once
// Per-user settings of the application "Corvina": the server address written
// at installation, the last user name, the connection credentials and the
// addresses of the update notice.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "core/database.h"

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

// The servers a server setting names: one address, or several of a cluster
// separated by commas, each with its own port after a colon when it has one
// ("10.0.0.5,10.0.1.5", "127.0.0.1:4401,127.0.0.1:4402"); the others use
// the port setting. Each with its label ("10.0.0.5:3306") and its connection
// string (the local account for 127.0.0.1, else the network account).
struct ServerAddress {
    QString host;
    int port = 0;
};
std::vector<ServerAddress> serverAddresses(const QString& serverSetting);
std::vector<ServerChoice> serverChoices(const QString& serverSetting, const QString& database);

}  // namespace settings
