#include "core/guard.h"

#include "core/database.h"
#include "core/messages.h"
#include "core/session_context.h"

namespace {
int actionDepth = 0;
quint64 actionCount = 0;

// The outermost guard starts an action; guards run inside it (a focus change
// or a timer while a message box waits) belong to the same one.
struct ActionScope {
    ActionScope()
    {
        if (actionDepth++ == 0)
            ++actionCount;
    }
    ~ActionScope() { --actionDepth; }
};
}  // namespace

quint64 currentAction() { return actionDepth > 0 ? actionCount : 0; }

bool guarded(const std::function<void()>& action) noexcept
{
    const ActionScope scope;
    try {
        action();
        return true;
    } catch (...) {
        reportUnhandled(std::current_exception());
        return false;
    }
}

void reportUnhandled(const std::exception_ptr& error) noexcept
{
    try {
        auto& s = session();
        if (s.connection && s.connection->inTransaction())
            s.connection->rollback();
    } catch (...) {
        // the rollback of a lost connection has nothing left to undo
    }
    try {
        try {
            std::rethrow_exception(error);
        } catch (const DbError& e) {
            showDbError(e);
        } catch (const std::exception& e) {
            showInfo(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            showInfo(QStringLiteral("An unexpected error occurred."));
        }
    } catch (...) {
        // a message that cannot be shown leaves nothing more to do
    }
}

bool saveInTransaction(Connection& connection, const std::function<void()>& statements,
                       const std::function<QString(const DbError&)>& describe, const std::function<bool()>& landed)
{
    try {
        runTransaction(connection, statements, landed);
    } catch (const DbError& e) {
        const QString text = describe ? describe(e) : QString();
        if (text.isEmpty())
            showDbError(e);
        else
            showInfo(text);
        return false;
    }
    return true;
}
