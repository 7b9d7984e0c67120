#pragma once
// corvina import-bill: a provider's bill file previewed (and saved as a new
// bill) from the command line, through the same reading, matching and store
// as the bill entry's import, so that an office can script its monthly run.
#include <QStringList>

// Exit codes of the command.
enum ImportExit {
    kImportClean = 0,        // every line matched, the total reconciles (when given); saved with --save
    kImportNotClean = 1,     // lines not matched, or the total does not reconcile
    kImportUsage = 2,
    kImportNoServer = 3,
    kImportLoginRefused = 4,
    kImportBadFile = 5,
    kImportNotSaved = 6,     // --save asked for, but the bill was not stored
};

// Runs the command with its arguments (those after "import-bill"); the
// program's settings name the server as for the windows.
int runImportBill(int argc, char** argv, const QStringList& arguments);
