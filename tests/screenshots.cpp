// Renders the screens with the demo data into PNG files, so that a person can
// look at them without a display:  corvina_screenshots [output folder]
#include "access/change_company.h"
#include "access/login.h"
#include "access/main_window.h"
#include "access/unit_switch.h"
#include "core/application.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "core/splash.h"
#include "core/startup.h"
#include "scripted_platform.h"
#include "test_server.h"

#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {
QString outputFolder;

void save(QWidget* widget, const QString& name)
{
    QCoreApplication::processEvents();
    const QString path = QDir(outputFolder).filePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    std::printf("%s\n", path.toLocal8Bit().constData());
}
}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CorvinaApplication app(argc, argv);
    outputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outputFolder);

    TestServer server;
    if (!server.start({QStringLiteral("acc2526"), QStringLiteral("acc2627")}, true))
        return 1;
    settings::setValue(QStringLiteral("ServerIp"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("Port"), QString::number(server.port()));
    installPlatform(std::make_unique<ScriptedPlatform>());
    auto& ui = scripted();
    ui.answers = {true, true, true, true, true, true, true, true};

    if (runStartup() != StartupResult::Ready) {
        std::fprintf(stderr, "start-up failed: %s\n",
                     ui.messages.empty() ? "" : ui.messages.back().text.toLocal8Bit().constData());
        return 1;
    }
    auto* splash = screens::find<frmSplash>();
    splash->Timer1->stop();
    save(splash, QStringLiteral("splash"));
    for (int i = 0; i < 20; ++i)
        splash->tick();

    auto* login = screens::find<frmLogin>();
    login->TxtUserName->setText(QStringLiteral("admin"));
    login->TxtPassword->setText(QStringLiteral("admin123"));
    save(login, QStringLiteral("login"));
    login->checkLogin();

    auto* company = screens::find<frmChangeCompany>();
    save(company, QStringLiteral("change_company"));
    company->logOn();

    auto* main = screens::find<frmMain>();
    main->resize(1200, 760);
    save(main, QStringLiteral("main_window"));
    screens::show<frmSwitch>();
    save(main, QStringLiteral("main_window_change_unit"));

    for (const auto& m : ui.messages)
        std::fprintf(stderr, "message: %s\n", m.text.toLocal8Bit().constData());
    screens::destroyAll();
    resetSession();
    server.stop();
    return 0;
}
