#include "test_server.h"

#include "core/settings.h"
#include "scripted_platform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <cstdio>

namespace {
// The user name is fixed. The password paired with it is made anew for each process.
const QString kTestAdmin = QStringLiteral("corvina_test_admin");

const QString& testAdminPassword()
{
    // Built once, on the first call: four 32-bit values from the system generator, each written in
    // hex and padded to 8 digits, give a 32-character password; e.g. a value of 0xabc becomes
    // "00000abc".
    static const QString password = [] {
        QString p;
        for (int i = 0; i < 4; ++i)
            p += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
        return p;
    }();
    return password;
}

// Listening on port 0 lets the system choose an unused local port. The probe closes when it leaves
// scope, so the port is free again for db-server.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The cache is empty until start or takeNetworkPasswordFromSettings fills it.
QString& networkPassword()
{
    static QString password;
    return password;
}

// start sets this only on success, and stop clears it only when it still points at the stopping
// server.
TestServer* currentServer = nullptr;

// Success needs the script to finish within 180000 ms with a normal exit and code 0. Standard
// output and error are merged, so both the caller's output and the failure message carry
// everything it printed.
bool runScript(const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Read by db-server for --test-admin; an environment variable stays out of the process list.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVINA_DB_ADMIN_PASSWORD"), testAdminPassword());
    // The program of this build stores the network password db-server makes.
    env.insert(QStringLiteral("CORVINA_PROGRAM"), QStringLiteral(CORVINA_PROGRAM));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORVINA_SOURCE_DIR "/scripts/db-server"), args);
    if (!p.waitForFinished(180000)) {
        std::fprintf(stderr, "db-server did not finish\n");
        return false;
    }
    // All merged output is read at once after the process ends. output is left untouched when the
    // script times out.
    const QByteArray printed = p.readAll();
    if (output)
        *output = QString::fromLocal8Bit(printed);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "db-server failed:\n%s\n", printed.constData());
        return false;
    }
    return true;
}
}  // namespace

// Returns a copy of the cached password, not a fresh read of the settings.
QString testNetworkPassword() { return networkPassword(); }

void takeNetworkPasswordFromSettings()
{
    networkPassword() = settings::value(QStringLiteral("Connection"), QStringLiteral("NetworkPassword"));
}

TestServer* TestServer::current() { return currentServer; }

// Gives e.g. "USER=corvina_test_admin;PASSWORD=" followed by the 32 hex characters.
QString testAdminCredentials()
{
    return QStringLiteral("USER=") + kTestAdmin + QStringLiteral(";PASSWORD=") + testAdminPassword();
}

// Qt reads these variables when the application starts, so setting them later has no effect on its
// folders or platform.
void useOffscreenHome(const QString& home)
{
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    // The user's documents folder, where the save dialogs start, is the
    // run's own too (read from the configuration folder's user-dirs.dirs).
    QDir().mkpath(home + QStringLiteral("/config"));
    // Truncate replaces any file left from before. If the file cannot be opened, nothing is
    // written and no error is reported.
    QFile dirs(home + QStringLiteral("/config/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly | QIODevice::Truncate))
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(home) + "/Documents\"\n");
    qputenv("XDG_RUNTIME_DIR", home.toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A server still running when the object goes is stopped. stop returns at once when it is not
// running.
TestServer::~TestServer() { stop(); }

// The settings are written only after start succeeded, using the port that start chose.
bool TestServer::startForTools(const QStringList& yearDatabases, bool demoData)
{
    if (!start(yearDatabases, demoData))
        return false;
    settings::setValue(QStringLiteral("ServerIp"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("Port"), QString::number(port_));
    installPlatform(std::make_unique<ScriptedPlatform>());
    return true;
}

bool TestServer::start(const QStringList& yearDatabases, bool demoData)
{
    // Each start picks a new port, while startAgain reuses the saved arguments and therefore the
    // old port.
    port_ = freePort();
    QStringList args{QStringLiteral("start"), QStringLiteral("--datadir"), dir_.path() + QStringLiteral("/data"),
                     QStringLiteral("--port"), QString::number(port_), QStringLiteral("--test-admin"), kTestAdmin};
    if (!demoData)
        args << QStringLiteral("--schema-only");
    for (const QString& y : yearDatabases)
        args << QStringLiteral("--year-db") << y;
    // Kept so that startAgain repeats exactly these arguments.
    startArgs_ = args;
    running_ = runScript(args);
    if (!running_)
        return false;
    // Registration and the password read happen only after the script succeeded, because the
    // script is what stores the password in the settings.
    currentServer = this;
    takeNetworkPasswordFromSettings();
    return true;
}

// Leaves running_ and the current server unchanged whatever the result.
bool TestServer::startAgain(QString* output) { return runScript(startArgs_, output); }

bool TestServer::runCommand(const QString& command, QString* output)
{
    return runScript({command, QStringLiteral("--datadir"), dir_.path() + QStringLiteral("/data")}, output);
}

void TestServer::stop()
{
    if (!running_)
        return;
    // Cleared before the script runs, so a failing stop still marks the server stopped and a
    // second call does nothing.
    running_ = false;
    if (currentServer == this)
        currentServer = nullptr;
    runScript({QStringLiteral("stop"), QStringLiteral("--datadir"), dir_.path() + QStringLiteral("/data")});
}
