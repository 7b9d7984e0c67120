#include "core/messages.h"

#include "core/database.h"

QString programTitle() { return QStringLiteral("Corvina"); }

void showInfo(const QString& text) { platform().showMessage(MessageIcon::Information, text, programTitle()); }
void showCritical(const QString& text) { platform().showMessage(MessageIcon::Critical, text, programTitle()); }
void showWarning(const QString& text) { platform().showMessage(MessageIcon::Warning, text, programTitle()); }
void showDbError(const DbError& error) { showInfo(error.message()); }

bool askYesNo(const QString& text, const QString& caption, MessageIcon icon)
{
    return platform().askYesNo(text, caption, icon);
}

bool askOkCancel(const QString& text, const QString& caption, MessageIcon icon)
{
    return platform().askOkCancel(text, caption, icon);
}
