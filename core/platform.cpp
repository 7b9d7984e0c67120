/*
 * Implements Platform over Qt's message boxes, file dialogs, process start and desktop services,
 * each box or dialog parented to the active window and run with exec until answered. holder keeps
 * one Platform, built as the desktop one on the first call to platform(); installPlatform replaces
 * it, so later platform() and endProgram calls reach the replacement. requestEnd sets a flag once,
 * closes all windows and asks the event loop to exit, and endRequested reports that flag.
 */
#include "core/platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

namespace {

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    // Information leaves the switch and shares the final return.
    case MessageIcon::Information: break;
    }
    return QMessageBox::Information;
}

class DesktopPlatform : public Platform {
public:
    void showMessage(MessageIcon icon, const QString& text, const QString& caption, const QString& details) override
    {
        QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
        if (!details.isEmpty())
            box.setDetailedText(details);
        box.exec();
    }

    bool askYesNo(const QString& text, const QString& caption, MessageIcon icon, bool defaultNo) override
    {
        QMessageBox box(toQt(icon), caption, text, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
        // Esc gives No whatever the default is, so closing the box never counts as Yes.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    bool askOkCancel(const QString& text, const QString& caption, MessageIcon icon) override
    {
        QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                        QApplication::activeWindow());
        // Any answer other than OK, Esc included, gives false.
        return box.exec() == QMessageBox::Ok;
    }

    QString chooseSaveFileName(const QString& title, const QString& folder, const QString& defaultName,
                               const QString& filter) override
    {
        QFileDialog dialog(QApplication::activeWindow(), title, folder, qtFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // A name typed without the extension gets the first filter's, before
        // the dialog looks whether the file exists: its own overwrite
        // question is then about the file that will be written.
        dialog.setDefaultSuffix(firstExtension(filter));
        dialog.selectFile(defaultName);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // value(0) gives an empty string when nothing was selected, which callers read as
        // cancelled.
        return dialog.selectedFiles().value(0);
    }

    QString chooseOpenFileName(const QString& title, const QString& folder, const QString& filter) override
    {
        QFileDialog dialog(QApplication::activeWindow(), title, folder, qtFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles().value(0);
    }

    int askChoice(const QString& text, const QString& caption, const QStringList& choices) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
        QList<QAbstractButton*> buttons;
        for (const QString& choice : choices)
            buttons << box.addButton(choice, QMessageBox::AcceptRole);
        // Cancel is added after the choices and is not in buttons, so choosing it or pressing Esc
        // makes indexOf give -1; with choices {"A","B"}, a click on B gives 1.
        QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
        if (!buttons.isEmpty())
            box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
        box.setEscapeButton(cancel);
        box.exec();
        return static_cast<int>(buttons.indexOf(box.clickedButton()));
    }

    // "xlsx" of "Excel Workbook (*.xlsx) | *.xlsx"; empty when the first
    // pattern names no single extension.
    static QString firstExtension(const QString& filter)
    {
        const QStringList parts = filter.split('|');
        // The pattern is the text after the first '|'; a filter without '|' gives no extension.
        const QString pattern = parts.size() > 1 ? parts[1].trimmed() : QString();
        // Several patterns such as "*.csv;*.txt" or "*.csv *.txt" give no extension, as does
        // "*.*", whose extension holds '*'.
        if (!pattern.startsWith(QLatin1String("*.")) || pattern.contains(' ') || pattern.contains(';'))
            return {};
        const QString extension = pattern.mid(2);
        return extension.contains('*') || extension.contains('?') ? QString() : extension;
    }

    // "Description | pattern | Description | pattern" becomes Qt's
    // "Description (pattern);;Description (pattern)".
    static QString qtFilter(const QString& filter)
    {
        const QStringList parts = filter.split('|');
        QStringList filters;
        // Parts are taken in pairs, so an odd last description is dropped; "Excel Workbook |
        // *.xlsx" becomes "Excel Workbook (*.xlsx)", while a description already holding '(' is
        // kept as written.
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            const QString description = parts[i].trimmed();
            const QString pattern = parts[i + 1].trimmed();
            filters << (description.contains('(') ? description : description + QStringLiteral(" (") + pattern + ')');
        }
        // A filter with no '|' makes no pair and is handed to Qt unchanged.
        return filters.isEmpty() ? filter : filters.join(QStringLiteral(";;"));
    }

    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override
    {
        return QProcess::startDetached(program, arguments, workingFolder);
    }

    bool openWebPage(const QString& address) override
    {
        // fromUserInput adds a scheme to an address typed without one.
        QUrl url = QUrl::fromUserInput(address);
        return QDesktopServices::openUrl(url);
    }

    QString applicationFolder() override { return QCoreApplication::applicationDirPath(); }

    void requestEnd() override
    {
        // Only the first request closes the windows and asks for exit; later ones return at once.
        if (ended_)
            return;
        ended_ = true;
        QApplication::closeAllWindows();
        // exit takes effect only when control is back in the event loop.
        QCoreApplication::exit(0);
    }

    bool endRequested() const override { return ended_; }

private:
    bool ended_ = false;
};

std::unique_ptr<Platform>& holder()
{
    // Built on the first call only; installPlatform assigns over it later.
    static std::unique_ptr<Platform> current = makeDesktopPlatform();
    return current;
}

}  // namespace

std::unique_ptr<Platform> makeDesktopPlatform() { return std::make_unique<DesktopPlatform>(); }

Platform& platform() { return *holder(); }

// The platform held before is destroyed by the unique_ptr assignment.
void installPlatform(std::unique_ptr<Platform> replacement) { holder() = std::move(replacement); }

void endProgram()
{
    platform().requestEnd();
}
