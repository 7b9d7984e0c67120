#pragma once
// Everything that reaches out of the program's own windows goes through this
// one interface: message boxes, questions, the save dialog, starting another
// program, opening a web page, the application folder and ending the program.
// Tests install a scripted one.
#include <QString>
#include <QStringList>
#include <memory>

enum class MessageIcon { Information, Critical, Warning, Question };

class Platform {
public:
    virtual ~Platform() = default;
    // details, when given, can be unfolded below the text (the driver's own
    // words for a database fault).
    virtual void showMessage(MessageIcon icon, const QString& text, const QString& caption,
                             const QString& details = {}) = 0;
    // true for Yes; defaultNo makes No the button that Enter presses.
    virtual bool askYesNo(const QString& text, const QString& caption, MessageIcon icon, bool defaultNo = false) = 0;
    // true for OK
    virtual bool askOkCancel(const QString& text, const QString& caption, MessageIcon icon) = 0;
    // An empty result means the user cancelled.
    virtual QString chooseSaveFileName(const QString& title, const QString& folder, const QString& defaultName,
                                       const QString& filter) = 0;
    // A file to read; empty when the user cancelled.
    virtual QString chooseOpenFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    // One of several answers, as buttons in this order (the first is the
    // default); -1 when the user closed the question without one.
    virtual int askChoice(const QString& text, const QString& caption, const QStringList& choices) = 0;
    virtual bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) = 0;
    virtual bool openWebPage(const QString& address) = 0;
    virtual QString applicationFolder() = 0;
    // Asks the program to end once control is back in the event loop.
    virtual void requestEnd() = 0;
    virtual bool endRequested() const = 0;
};

Platform& platform();
void installPlatform(std::unique_ptr<Platform> replacement);

// Ends the program: the event loop quits once the action under way returns,
// which the caller makes it do at once.
void endProgram();

// The real implementation over Qt's dialogs and services.
std::unique_ptr<Platform> makeDesktopPlatform();
