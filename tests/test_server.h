#pragma once
// A throwaway MariaDB server for one test run: temporary data folder, free
// port on 127.0.0.1, empty databases. The user's own server is never used.
#include <QString>
#include <QTemporaryDir>

// Points the settings, data and runtime folders of this process into home and
// selects the offscreen platform; call before the application object exists.
void useOffscreenHome(const QString& home);

// The tests' administrator on the throwaway server (every right, over TCP, a
// password made for this run), as the USER and PASSWORD part of an ODBC
// connection string. The program's own account, root@127.0.0.1, has rights on
// the program's databases only.
QString testAdminCredentials();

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

private:
    QTemporaryDir dir_;
    int port_ = 0;
    bool running_ = false;
};
