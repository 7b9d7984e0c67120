#pragma once
// The test stand-in for message boxes, dialogs and the outside world: it
// records what the program shows and answers questions from a queue.
#include "core/platform.h"

#include <QString>
#include <deque>
#include <vector>

struct ShownMessage {
    MessageIcon icon;
    QString text;
    QString caption;
    QString details = {};
    bool defaultNo = false;  // questions: No is the default answer
};

struct StartedProgram {
    QString program;
    QStringList arguments;
    QString workingFolder;
};

class ScriptedPlatform : public Platform {
public:
    std::vector<ShownMessage> messages;
    std::vector<ShownMessage> questions;
    std::deque<bool> answers;          // Yes / OK = true
    std::deque<QString> saveFileNames; // "" = cancel
    std::deque<QString> openFileNames; // "" = cancel
    std::deque<int> choices;           // askChoice: the index chosen, -1 = closed
    std::vector<StartedProgram> started;  // every attempt, the failed ones too
    bool startFails = false;              // startProgram answers false
    QStringList webPages;
    struct SaveDialog {
        QString folder, defaultName, filter;
    };
    std::vector<SaveDialog> saveDialogs;  // what each save dialog was opened with
    QString appFolder;
    bool ended = false;

    void reset();
    // Text of the only message shown so far ("" when none; a test failure when several).
    QString onlyMessage() const;

    void showMessage(MessageIcon icon, const QString& text, const QString& caption, const QString& details) override;
    bool askYesNo(const QString& text, const QString& caption, MessageIcon icon, bool defaultNo) override;
    bool askOkCancel(const QString& text, const QString& caption, MessageIcon icon) override;
    QString chooseSaveFileName(const QString& title, const QString& folder, const QString& defaultName,
                               const QString& filter) override;
    QString chooseOpenFileName(const QString& title, const QString& folder, const QString& filter) override;
    int askChoice(const QString& text, const QString& caption, const QStringList& choices) override;
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
    bool openWebPage(const QString& address) override;
    QString applicationFolder() override { return appFolder; }
    void requestEnd() override { ended = true; }
    bool endRequested() const override { return ended; }

private:
    bool answer(const QString& text, const QString& caption, MessageIcon icon, bool defaultNo = false);
};

ScriptedPlatform& scripted();
