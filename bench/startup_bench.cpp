// Times the start of the program against a throwaway server with the demo
// data: start-up to the login screen (splash excluded), and login to the main
// window (password check, company choice, main window opening).
#include "access/change_company.h"
#include "access/login.h"
#include "access/main_window.h"
#include "core/application.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "core/startup.h"
#include "tests/scripted_platform.h"
#include "tests/test_server.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Each iteration clears every screen and the session first, so each timed start-up begins from
// nothing, as the program's own launch does.
void StartupToLogin(benchmark::State& state)
{
    for (auto _ : state) {
        screens::destroyAll();
        resetSession();
        // The first failed start-up ends the benchmark with an error instead of timing a program
        // that never reached its login.
        if (runStartup(false) != StartupResult::Ready) {
            state.SkipWithError("start-up failed");
            break;
        }
        screens::show<frmLogin>();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(StartupToLogin)->Unit(benchmark::kMillisecond)->Iterations(20);

// Tearing down, starting up and filling in the login fields happen with timing paused, so only the
// password check, the company choice and the opening of the main window are measured.
void LoginToMainWindow(benchmark::State& state)
{
    auto& ui = scripted();
    for (auto _ : state) {
        state.PauseTiming();
        screens::destroyAll();
        resetSession();
        runStartup(false);
        auto* login = screens::show<frmLogin>();
        login->TxtUserName->setText(QStringLiteral("admin"));
        login->TxtPassword->setText(QStringLiteral("admin123"));
        // One scripted yes is queued before timing resumes, for a question the timed steps may
        // ask.
        ui.answers = {true};
        state.ResumeTiming();
        login->checkLogin();
        screens::find<frmChangeCompany>()->logOn();
        QCoreApplication::processEvents();
        if (!screens::find<frmMain>()) {
            state.SkipWithError("no main window");
            break;
        }
    }
}
BENCHMARK(LoginToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// The offscreen home, the application and the screen openers must exist before any benchmark runs;
// the server holds both year databases for the whole run.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    useOffscreenHome(home.path());
    CorvinaApplication app(argc, argv);
    registerScreenOpeners();
    benchmark::Initialize(&argc, argv);
    TestServer server;
    if (!server.startForTools({QStringLiteral("acc2526"), QStringLiteral("acc2627")}, true))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    screens::destroyAll();
    resetSession();
    server.stop();
    return 0;
}
