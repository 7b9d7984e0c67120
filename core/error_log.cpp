/*
 * Appends one line per database fault to a log file in the program's local data folder, rotating
 * the file first. write builds the path, creates its folder, calls rotate, opens the file for
 * appending and writes the time, the session's user and unit, the SQLSTATE ("-" when empty), the
 * native code and the message. Any exception is swallowed.
 */
#include "core/error_log.h"

#include "core/database.h"
#include "core/session_context.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace error_log {

QString path()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("corvina.log"));
}

namespace {
// Acts only once the file has reached kMostBytes. With kKeptFiles 3 it removes .3, renames .2 to
// .3 and .1 to .2, then moves the file to .1. Going from the highest number down means no rename
// has to land on a file that still exists.
void rotate(const QString& file)
{
    if (QFileInfo(file).size() < kMostBytes)
        return;
    QFile::remove(file + QLatin1Char('.') + QString::number(kKeptFiles));
    for (int i = kKeptFiles - 1; i >= 1; --i)
        QFile::rename(file + QLatin1Char('.') + QString::number(i), file + QLatin1Char('.') + QString::number(i + 1));
    QFile::rename(file, file + QStringLiteral(".1"));
}
}  // namespace

void write(const DbError& error) noexcept
{
    try {
        const QString file = path();
        // Without this, open fails on the first run, before the data folder exists.
        QDir().mkpath(QFileInfo(file).absolutePath());
        rotate(file);
        QFile log(file);
        if (!log.open(QIODevice::Append | QIODevice::Text))
            return;
        // Only the owner reads what the server said about the data.
        log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const auto& s = session();
        QString text = error.message();
        // Each entry stays on one line, whatever the driver's text holds.
        text.replace(QLatin1Char('\n'), QLatin1String(" | "));
        const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            + QStringLiteral(" user=") + s.userId + QStringLiteral(" unit=") + s.unitCode + QStringLiteral(" state=")
            + (error.sqlState().isEmpty() ? QStringLiteral("-") : error.sqlState()) + QStringLiteral(" error=")
            + QString::number(error.nativeCode()) + QLatin1Char(' ') + text + QLatin1Char('\n');
        log.write(line.toUtf8());
    } catch (...) {
        // the log is a help, never a reason for a fault of its own
    }
}

}  // namespace error_log
