/*
 * Keeps one process-wide SessionContext in a static holder made on first use; db() creates its
 * Connection lazily when none exists.
 */
#include "core/session_context.h"

#include "core/database.h"

SessionContext::SessionContext() = default;
SessionContext::~SessionContext() = default;

namespace {
std::unique_ptr<SessionContext>& sessionHolder()
{
    static std::unique_ptr<SessionContext> holder = std::make_unique<SessionContext>();
    return holder;
}
}  // namespace

SessionContext& session() { return *sessionHolder(); }

Connection& db()
{
    auto& s = session();
    if (!s.connection)
        s.connection = std::make_unique<Connection>();
    return *s.connection;
}

// The old context and its connection are destroyed here, so references taken earlier from
// session() or db() must not be used afterwards.
void resetSession() { sessionHolder() = std::make_unique<SessionContext>(); }
