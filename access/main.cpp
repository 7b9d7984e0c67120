// Corvina: telephone accounts of a multi-unit organisation.
#include "access/import_command.h"
#include "access/main_window.h"
#include "core/application.h"
#include "core/passwords.h"
#include "core/platform.h"
#include "core/settings.h"
#include "core/startup.h"

#include <QTextStream>
#include <cstdio>

namespace {

// Prints the forms of the command to standard error and returns exit code 2.
int usage()
{
    std::fputs("usage: corvina [--setting Section/Key=Value]... [--setting-from-input Section/Key]\n"
               "       corvina --hash-password\n"
               "       corvina import-bill --help\n"
               "  --setting             store a setting of this user and stop (used at installation)\n"
               "  --setting-from-input  the same with the value read as one line from standard input\n"
               "                        (a password stays out of the process list)\n"
               "  --hash-password       read a password from standard input and print its stored form\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList args;
    // Arguments are converted from the local 8-bit encoding. The program name at argv[0] is left
    // out.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // "import-bill" as the first argument hands the rest, without that word, to runImportBill, and
    // no window starts.
    if (args.value(0) == QLatin1String("import-bill"))
        return runImportBill(argc, argv, args.mid(1));
    // Installation commands run without any window.
    if (!args.isEmpty()) {
        // --hash-password works only when it is the sole argument. It hashes one trimmed line of
        // input and prints the result.
        if (args == QStringList{QStringLiteral("--hash-password")}) {
            QTextStream in(stdin);
            const QString password = in.readLine().trimmed();
            std::printf("%s\n", passwords::hash(password).toLatin1().constData());
            return 0;
        }
        bool inputTaken = false;
        for (int i = 0; i < args.size(); ++i) {
            const bool fromInput = args[i] == QLatin1String("--setting-from-input");
            // Arguments must come in pairs of an option and its value. At the first bad one the
            // command stops with usage, and settings stored by earlier pairs stay stored.
            if ((args[i] != QLatin1String("--setting") && !fromInput) || i + 1 >= args.size())
                return usage();
            QString assignment = args[++i];
            if (fromInput) {
                // One value only: standard input is read once.
                if (inputTaken || assignment.contains('='))
                    return usage();
                inputTaken = true;
                QTextStream in(stdin);
                assignment += '=' + in.readLine();
            }
            const qsizetype slash = assignment.indexOf('/');
            const qsizetype equals = assignment.indexOf('=');
            // For "Window/Width=800", slash is 6 and equals is 12, which gives the section
            // "Window", the key "Width" and the value "800". An empty section, an empty key or a
            // missing '=' fails this test.
            if (slash <= 0 || equals <= slash + 1)
                return usage();
            settings::setValue(assignment.left(slash), assignment.mid(slash + 1, equals - slash - 1),
                               assignment.mid(equals + 1));
        }
        return 0;
    }

    CorvinaApplication app(argc, argv);
    registerScreenOpeners();
    const StartupResult started = runStartup();
    // Any startup result other than Ready, or an end already requested, exits without the event
    // loop. The exit code is 1 only when startup Failed.
    if (started != StartupResult::Ready || platform().endRequested())
        return started == StartupResult::Failed ? 1 : 0;
    return app.exec();
}
