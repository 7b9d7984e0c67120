#pragma once
// A throwaway MariaDB server for one test run: temporary data folder, free
// port on 127.0.0.1, empty databases. The user's own server is never used.
#include <QString>
#include <QTemporaryDir>

// Points the settings, data, runtime and documents (home/Documents, not made
// here) folders of this process into home and selects the offscreen platform; call before the application object exists.
void useOffscreenHome(const QString& home);

// The tests' administrator on the throwaway server (every right, over TCP, a
// password made for this run), as the USER and PASSWORD part of an ODBC
// connection string. The program's own account, root@127.0.0.1, has rights on
// the program's databases only.
QString testAdminCredentials();

// The network account's password that db-server made at random for the
// throwaway server and stored in this run's settings; the fixtures put it
// back whenever they clear the settings.
QString testNetworkPassword();
// Takes the network password again from the settings, where db-server left it.
void takeNetworkPasswordFromSettings();

class TestServer {
public:
    ~TestServer();
    // With demo data the databases are those of the demo set; otherwise empty.
    bool start(const QStringList& yearDatabases, bool demoData = false);
    // Starts and points the program's settings (server address, port) at it,
    // with the scripted platform installed, as the tools need it.
    bool startForTools(const QStringList& yearDatabases, bool demoData);
    void stop();
    int port() const { return port_; }

    // The server of this run, for the tests of db-server itself (null
    // before it started).
    static TestServer* current();
    // Runs db-server's command on this server's data folder; what it printed
    // goes to output.
    bool runCommand(const QString& command, QString* output = nullptr);
    // Runs db-server start again as the first time, as on a later day.
    bool startAgain(QString* output = nullptr);

private:
    QTemporaryDir dir_;
    QStringList startArgs_;
    int port_ = 0;
    bool running_ = false;
};
