#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {
namespace {

QSettings store() { return QSettings(QStringLiteral("Corvina"), QStringLiteral("Corvina")); }

QString key(const QString& section, const QString& name) { return section + '/' + name; }

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// The file holds the database accounts' passwords, so it must be its owner's
// alone from its first byte: a missing file is made empty at mode 0600 (and
// its folder at 0700) before QSettings writes into it; QSettings then keeps
// the mode of the file it replaces.
void makePrivateFile(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (fd < 0)
        return;  // there already, or not writable: QSettings reports that
    // A umask that takes the owner's own rights away is put right at once,
    // while the file is still empty.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != kOwnerOnly)
        ::fchmod(fd, kOwnerOnly);
    ::close(fd);
}

// A file made before (by an older version, or by hand) is closed to others
// at the next write.
void keepPrivate(const QString& path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) == 0 && (st.st_mode & 07777) != kOwnerOnly)
        ::chmod(name.constData(), kOwnerOnly);
}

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
    makePrivateFile(s.fileName());
    s.setValue(key(section, name), v);
    s.sync();
    keepPrivate(s.fileName());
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

QString filePath() { return store().fileName(); }

namespace {
QString connectionStringOn(const QString& server, int port, const QString& database);
}  // namespace

QString connectionString(const QString& server, const QString& database)
{
    return connectionStringOn(server, serverPort(), database);
}

std::vector<ServerAddress> serverAddresses(const QString& serverSetting)
{
    std::vector<ServerAddress> addresses;
    for (const QString& part : serverSetting.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        ServerAddress address{item, serverPort()};
        const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
        bool numeric = false;
        const int port = colon > 0 ? item.mid(colon + 1).toInt(&numeric) : 0;
        if (colon > 0 && numeric && port > 0 && port < 65536 && !item.left(colon).contains(QLatin1Char(':'))) {
            address.host = item.left(colon).trimmed();
            address.port = port;
        }
        addresses.push_back(address);
    }
    return addresses;
}

std::vector<ServerChoice> serverChoices(const QString& serverSetting, const QString& database)
{
    std::vector<ServerChoice> choices;
    for (const ServerAddress& a : serverAddresses(serverSetting))
        choices.push_back({a.host + QLatin1Char(':') + QString::number(a.port), connectionStringOn(a.host, a.port, database)});
    return choices;
}

namespace {
QString connectionStringOn(const QString& server, int port, const QString& database)
{
    const bool local = server == QStringLiteral("127.0.0.1");
    const QString section = QStringLiteral("Connection");
    const QString user = local ? value(section, QStringLiteral("LocalUser"), QStringLiteral("root"))
                               : value(section, QStringLiteral("NetworkUser"), QStringLiteral("quillbase"));
    const QString password = local ? value(section, QStringLiteral("LocalPassword"), QString())
                                   : value(section, QStringLiteral("NetworkPassword"), QStringLiteral("silvermaples"));
    return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=") + odbcValue(server) + QStringLiteral(";PORT=")
        + QString::number(port) + QStringLiteral("; USER=") + odbcValue(user) + QStringLiteral(";PASSWORD=")
        + odbcValue(password) + QStringLiteral(";OPTION=3;Database=") + odbcValue(database);
}
}  // namespace

}  // namespace settings
