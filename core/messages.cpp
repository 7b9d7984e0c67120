#include "core/messages.h"

#include "core/database.h"
#include "core/error_log.h"
#include "core/guard.h"

#include <QRegularExpression>

QString programTitle() { return QStringLiteral("Corvina"); }

void showInfo(const QString& text) { platform().showMessage(MessageIcon::Information, text, programTitle()); }
void showCritical(const QString& text) { platform().showMessage(MessageIcon::Critical, text, programTitle()); }
void showWarning(const QString& text) { platform().showMessage(MessageIcon::Warning, text, programTitle()); }

namespace {

enum class FaultKind { Lost, LockWait, Conflict, OutOfRange, NoRight, Other };

FaultKind kindOf(const DbError& e)
{
    if (e.connectionLost())
        return FaultKind::Lost;
    switch (e.nativeCode()) {
    case 1205:  // lock wait time-out
        return FaultKind::LockWait;
    case 1213:  // deadlock; a cluster's certification failure
    case 1180:  // error during commit
        return FaultKind::Conflict;
    case 1264:  // out of range value
    case 1406:  // data too long
    case 1366:  // incorrect value for the column
    case 1690:  // value out of range in an expression
        return FaultKind::OutOfRange;
    case 1044:  // access denied to a database
    case 1045:  // access denied to the account
    case 1142:  // command denied on a table
    case 1143:  // command denied on a column
    case 1227:  // a right the account lacks
    case 1370:  // command denied on a routine
        return FaultKind::NoRight;
    default:
        break;
    }
    const QString& state = e.sqlState();
    if (state == QLatin1String("40001"))
        return FaultKind::Conflict;
    if (state == QLatin1String("22003") || state == QLatin1String("22001"))
        return FaultKind::OutOfRange;
    return FaultKind::Other;
}

// "[ma-3.1.15][10.11.19-MariaDB-...]Table ... doesn't exist" -> "Table ... doesn't exist"
QString serverText(const QString& driverText)
{
    static const QRegularExpression marks(QStringLiteral("^(\\s*\\[[^\\]]*\\])+\\s*"));
    QString first = driverText.section(QLatin1Char('\n'), 0, 0);
    first.remove(marks);
    return first.trimmed();
}

}  // namespace

QString describeDbError(const DbError& error)
{
    if (!error.fromDriver())
        return error.message();
    switch (kindOf(error)) {
    case FaultKind::Lost:
        return QStringLiteral("The connection to the database server was lost. Nothing was saved; try again.");
    case FaultKind::LockWait:
        return QStringLiteral("Another workstation is saving this record. Nothing was saved; try again in a moment.");
    case FaultKind::Conflict:
        return QStringLiteral("Another workstation saved at the same moment and the database server could not save "
                              "both. Nothing was saved; try again.");
    case FaultKind::OutOfRange:
        return QStringLiteral("A value is too large for the database. Nothing was saved; please check the amounts "
                              "and texts.");
    case FaultKind::NoRight:
        return QStringLiteral("The database server does not allow your account to do this. Nothing was saved; "
                              "please contact the system administrator.");
    case FaultKind::Other:
        break;
    }
    return QStringLiteral("The database refused the action: ") + serverText(error.message());
}

QString dbErrorDetails(const DbError& error)
{
    QString details = error.message();
    if (error.fromDriver())
        details += QStringLiteral("\nSQLSTATE ") + error.sqlState() + QStringLiteral(", error ")
            + QString::number(error.nativeCode());
    return details;
}

void showDbError(const DbError& error)
{
    if (error.fromDriver())
        error_log::write(error);
    // One action that meets the same fault in several places (a lost server
    // met by the save and again by what follows it) says so once.
    static quint64 lastAction = 0;
    static QString lastText;
    const QString text = describeDbError(error);
    const quint64 action = currentAction();
    if (action != 0 && action == lastAction && text == lastText)
        return;
    lastAction = action;
    lastText = text;
    platform().showMessage(MessageIcon::Information, text, programTitle(),
                           error.fromDriver() ? dbErrorDetails(error) : QString());
}

bool askYesNo(const QString& text, const QString& caption, MessageIcon icon)
{
    return platform().askYesNo(text, caption, icon);
}

bool askYesNoDefaultNo(const QString& text, MessageIcon icon)
{
    return platform().askYesNo(text, programTitle(), icon, true);
}

bool askOkCancel(const QString& text, const QString& caption, MessageIcon icon)
{
    return platform().askOkCancel(text, caption, icon);
}
