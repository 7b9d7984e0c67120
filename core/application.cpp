/*
 * Names the program and gives it an icon; on exit, cancels background readings and joins their
 * threads. notify() notes each key press for screens and passes any exception escaping an event to
 * reportUnhandled, reporting the event handled.
 */
#include "core/application.h"

#include "core/background_query.h"
#include "core/guard.h"
#include "core/screens.h"

#include <QStyle>

CorvinaApplication::CorvinaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Corvina"));
    setOrganizationName(QStringLiteral("Corvina"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
}

CorvinaApplication::~CorvinaApplication() { BackgroundQuery::finishAll(); }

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
