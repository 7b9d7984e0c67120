/*
 * Stands in for the program's Platform in tests. Messages, questions, save dialogs, started
 * programs and web pages are recorded in public fields, and each answer is taken from the front of
 * a queue that the test fills beforehand. When a queue runs empty, the call records a googletest
 * failure and returns false, an empty name or -1, so the code under test carries on as if the user
 * had cancelled. Messages and questions also call screens::noteKeyDispatch. scripted() reaches the
 * instance through platform(), and reset() clears the record between steps.
 */
#include "scripted_platform.h"

#include "core/screens.h"

#include <gtest/gtest.h>

// appFolder is left as it stands; every other field goes back to its starting value.
void ScriptedPlatform::reset()
{
    messages.clear();
    questions.clear();
    answers.clear();
    saveFileNames.clear();
    openFileNames.clear();
    choices.clear();
    saveDialogs.clear();
    started.clear();
    startFails = false;
    webPages.clear();
    ended = false;
}

QString ScriptedPlatform::onlyMessage() const
{
    if (messages.empty())
        return {};
    // With several messages, the failure shows the first and the last, and the last is still
    // returned so that the test's own comparison goes on.
    EXPECT_EQ(messages.size(), 1u) << "first: " << messages.front().text.toStdString()
                                   << " last: " << messages.back().text.toStdString();
    return messages.back().text;
}

void ScriptedPlatform::showMessage(MessageIcon icon, const QString& text, const QString& caption,
                                   const QString& details)
{
    messages.push_back({icon, text, caption, details});
    // A person closes a message box with a key of its own.
    screens::noteKeyDispatch();
}

bool ScriptedPlatform::answer(const QString& text, const QString& caption, MessageIcon icon, bool defaultNo)
{
    // The question is recorded before the queue is checked, so a test sees even an unexpected
    // question.
    questions.push_back({icon, text, caption, {}, defaultNo});
    screens::noteKeyDispatch();  // the answer is a key of its own
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedPlatform::askYesNo(const QString& text, const QString& caption, MessageIcon icon, bool defaultNo)
{
    return answer(text, caption, icon, defaultNo);
}

bool ScriptedPlatform::askOkCancel(const QString& text, const QString& caption, MessageIcon icon)
{
    // askOkCancel has no default-No flag, so defaultNo is recorded as false.
    return answer(text, caption, icon);
}

QString ScriptedPlatform::chooseSaveFileName(const QString& title, const QString& folder, const QString& defaultName,
                                             const QString& filter)
{
    // Folder, default name and filter are recorded before the queue is checked, so tests can
    // inspect what an unexpected dialog was opened with.
    saveDialogs.push_back({folder, defaultName, filter});
    if (saveFileNames.empty()) {
        ADD_FAILURE() << "unexpected save dialog: " << title.toStdString();
        return {};
    }
    QString name = saveFileNames.front();
    saveFileNames.pop_front();
    return name;
}

QString ScriptedPlatform::chooseOpenFileName(const QString& title, const QString&, const QString&)
{
    // Only the title is used, in the failure text; folder and filter are neither used nor
    // recorded.
    if (openFileNames.empty()) {
        ADD_FAILURE() << "unexpected open dialog: " << title.toStdString();
        return {};
    }
    QString name = openFileNames.front();
    openFileNames.pop_front();
    return name;
}

int ScriptedPlatform::askChoice(const QString& text, const QString& caption, const QStringList&)
{
    // The list of choices is ignored; the question is recorded with the Question icon.
    questions.push_back({MessageIcon::Question, text, caption});
    screens::noteKeyDispatch();
    if (choices.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return -1;
    }
    const int choice = choices.front();
    choices.pop_front();
    return choice;
}

bool ScriptedPlatform::startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    // The attempt is recorded even when startFails makes the call report failure.
    started.push_back({program, arguments, workingFolder});
    return !startFails;
}

bool ScriptedPlatform::openWebPage(const QString& address)
{
    webPages << address;
    return true;
}

// The static_cast holds only while the installed platform is a ScriptedPlatform.
ScriptedPlatform& scripted() { return static_cast<ScriptedPlatform&>(platform()); }
