#pragma once
// Message boxes with the program's title as caption.
#include "core/platform.h"

class DbError;

QString programTitle();

void showInfo(const QString& text);
void showCritical(const QString& text);
void showWarning(const QString& text);
// A database fault in the program's own words (information icon), with the
// driver's text in the details and in the log.
void showDbError(const DbError& error);
// The program's words for a database fault: by the kind of fault (lost
// connection, lock wait, deadlock or refused commit, value out of range,
// refused right), else "The database refused the action: " and the server's
// own text without the driver's marks. Faults the program raised itself keep
// their text.
QString describeDbError(const DbError& error);
// The driver's whole text with the SQLSTATE and error number, for details.
QString dbErrorDetails(const DbError& error);

bool askYesNo(const QString& text, const QString& caption = programTitle(), MessageIcon icon = MessageIcon::Question);
// A question whose default answer is No (Enter and Esc give No).
bool askYesNoDefaultNo(const QString& text, MessageIcon icon = MessageIcon::Question);
bool askOkCancel(const QString& text, const QString& caption = programTitle(),
                 MessageIcon icon = MessageIcon::Information);

// Lines of a message box text.
inline constexpr const char* kCrLf = "\r\n";
