#include "core/settings.h"

#include <QFile>
#include <QSettings>

namespace settings {
namespace {

QSettings store() { return QSettings(QStringLiteral("Corvina"), QStringLiteral("Corvina")); }

QString key(const QString& section, const QString& name) { return section + '/' + name; }

// A value inside an ODBC connection string needs braces when it holds a
// separator or brace; plain values stay exactly as they are.
QString odbcValue(const QString& value)
{
    if (!value.contains(';') && !value.contains('{') && !value.contains('}') && !value.contains('='))
        return value;
    QString escaped = value;
    escaped.replace('}', QStringLiteral("}}"));
    return '{' + escaped + '}';
}

}  // namespace

QString value(const QString& section, const QString& name, const QString& fallback)
{
    return store().value(key(section, name), fallback).toString();
}

void setValue(const QString& section, const QString& name, const QString& v)
{
    auto s = store();
    s.setValue(key(section, name), v);
    s.sync();
    // The file holds the database accounts' passwords: for its owner's eyes only.
    QFile::setPermissions(s.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool contains(const QString& section, const QString& name) { return store().contains(key(section, name)); }

QString serverAddress() { return value(QStringLiteral("ServerIp"), QStringLiteral("ServerIP")); }
QString lastUserName() { return value(QStringLiteral("Login"), QStringLiteral("AUser")); }
void setLastUserName(const QString& name) { setValue(QStringLiteral("Login"), QStringLiteral("AUser"), name); }

int serverPort()
{
    bool ok = false;
    const int port = value(QStringLiteral("Connection"), QStringLiteral("Port"), QStringLiteral("3306")).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 3306;
}

QString workstationUnit() { return value(QStringLiteral("Workstation"), QStringLiteral("UnitCode")).trimmed(); }

QString makerAddress()
{
    return value(QStringLiteral("Update"), QStringLiteral("MakerAddress"), QStringLiteral("www.quillbase.example"));
}

QString publicUpdatePage()
{
    return value(QStringLiteral("Update"), QStringLiteral("PublicPage"), QStringLiteral("http://www.quillbase.example/updates"));
}

QString siteUpdatePage()
{
    return value(QStringLiteral("Update"), QStringLiteral("SitePage"), QStringLiteral("http://192.168.1.10/updates"));
}

QStringList siteServerAddresses()
{
    return value(QStringLiteral("Update"), QStringLiteral("SiteServers"), QStringLiteral("192.168.1.10,192.168.1.11"))
        .split(',', Qt::SkipEmptyParts);
}

QString connectionString(const QString& server, const QString& database)
{
    const bool local = server == QStringLiteral("127.0.0.1");
    const QString section = QStringLiteral("Connection");
    const QString user = local ? value(section, QStringLiteral("LocalUser"), QStringLiteral("root"))
                               : value(section, QStringLiteral("NetworkUser"), QStringLiteral("quillbase"));
    const QString password = local ? value(section, QStringLiteral("LocalPassword"), QString())
                                   : value(section, QStringLiteral("NetworkPassword"), QStringLiteral("silvermaples"));
    return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=") + odbcValue(server) + QStringLiteral(";PORT=")
        + QString::number(serverPort()) + QStringLiteral("; USER=") + odbcValue(user) + QStringLiteral(";PASSWORD=")
        + odbcValue(password) + QStringLiteral(";OPTION=3;Database=") + odbcValue(database);
}

}  // namespace settings
