#include "core/application.h"

#include "core/database.h"
#include "core/messages.h"
#include "core/screens.h"

#include <QStyle>
#include "core/session_context.h"

CorvinaApplication::CorvinaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Corvina"));
    setOrganizationName(QStringLiteral("Corvina"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
}

void reportUnhandled(const std::exception_ptr& error)
{
    auto& s = session();
    if (s.connection && s.connection->inTransaction())
        s.connection->rollback();
    try {
        std::rethrow_exception(error);
    } catch (const ProgramEnded&) {
        // the program is on its way out; nothing to say
    } catch (const DbError& e) {
        showDbError(e);
    } catch (const std::exception& e) {
        showInfo(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showInfo(QStringLiteral("An unexpected error occurred."));
    }
}

bool CorvinaApplication::notify(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        screens::noteKeyDispatch();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportUnhandled(std::current_exception());
        return true;
    }
}
