// Runs every test against a throwaway database server, with the program's
// windows on the offscreen platform and its settings in a temporary folder.
#include "access/main_window.h"
#include "core/application.h"
#include "core/platform.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "scripted_platform.h"
#include "test_server.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QtMessageHandler standardHandler = nullptr;

// The offscreen platform reports every window call it cannot carry out; those
// notes say nothing about the program.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (standardHandler)
        standardHandler(type, context, message);
}
}  // namespace

int main(int argc, char** argv)
{
    standardHandler = qInstallMessageHandler(quietMessages);
    QTemporaryDir home;
    useOffscreenHome(home.path());
    CorvinaApplication app(argc, argv);
    registerScreenOpeners();
    ::testing::InitGoogleTest(&argc, argv);

    // A workstation of the cluster tests works on the cluster alone.
    const bool clusterClerk = qEnvironmentVariableIsSet("CORVINA_CLUSTER_CLERK");
    TestServer server;
    if (!clusterClerk) {
        if (!server.start(fx::yearDatabases()))
            return 1;
        fx::setServerPort(server.port());
    }
    auto scriptedPlatform = std::make_unique<ScriptedPlatform>();
    scriptedPlatform->appFolder = home.path() + QStringLiteral("/app");
    installPlatform(std::move(scriptedPlatform));

    const int result = RUN_ALL_TESTS();

    screens::destroyAll();
    resetSession();
    if (!clusterClerk) {
        fx::closeAdmin();
        server.stop();
    }
    return result;
}
