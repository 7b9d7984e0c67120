#pragma once
// Every action a person starts (a click, a key, a timer) runs inside one guard:
// whatever goes wrong in it is caught there, an open transaction is rolled
// back, the error is shown through the messages, and the program goes on. No
// exception ever travels on into Qt's own code.
#include <exception>
#include <QString>
#include <QtGlobal>
#include <functional>

class Connection;

// Runs action; true when it ended without an exception.
bool guarded(const std::function<void()>& action) noexcept;
// The number of the action a person started that is running now (every
// guard inside the outermost one belongs to it); 0 outside any action.
quint64 currentAction();

// A slot for connect(): the action wrapped in the guard.
template <class Action>
auto guardedSlot(Action action)
{
    return [action = std::move(action)]() { guarded(action); };
}

// Shows what went wrong in an action and rolls back an open transaction.
void reportUnhandled(const std::exception_ptr& error) noexcept;

class DbError;

// Runs statements in one transaction: committed when they all worked; run
// again from the start when the server asks for it (runTransaction); on a
// database error rolled back, the error shown in the program's words (or the
// text that describe gives for it, when it gives one), and false. landed
// tells, after a commit a cluster refused, whether the save stands all the
// same (the record as this save stamped it), so that it is not made twice.
bool saveInTransaction(Connection& connection, const std::function<void()>& statements,
                       const std::function<QString(const DbError&)>& describe = {},
                       const std::function<bool()>& landed = {});
