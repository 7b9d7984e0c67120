#pragma once
// Message boxes with the program's title as caption.
#include "core/platform.h"

class DbError;

QString programTitle();

void showInfo(const QString& text);
void showCritical(const QString& text);
void showWarning(const QString& text);
void showDbError(const DbError& error);  // the database's own description, information icon

bool askYesNo(const QString& text, const QString& caption = programTitle(), MessageIcon icon = MessageIcon::Question);
bool askOkCancel(const QString& text, const QString& caption = programTitle(),
                 MessageIcon icon = MessageIcon::Information);

// Lines of a message box text.
inline constexpr const char* kCrLf = "\r\n";
