/*
 * Runs the save dialog of an export. The folder a kind starts in is read from the settings group
 * ExportFolders under the kind's key, falling back to the documents folder and then the home
 * folder. chooseExportFile adds the extension to the name chosen and asks about a file that only
 * the added extension names. exportWritten stores the folder of the written file and announces the
 * path.
 */
#include "core/export_file.h"

#include "core/messages.h"
#include "core/screens.h"
#include "core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kFolders = QStringLiteral("ExportFolders");
}  // namespace

QString ExportKind::filter() const
{
    // With description "Excel Workbook" and extension "xlsx" this gives "Excel Workbook (*.xlsx) |
    // *.xlsx".
    const QString pattern = QStringLiteral("*.") + extension;
    return description + QStringLiteral(" (") + pattern + QStringLiteral(") | ") + pattern;
}

ExportKind workbookExport(const QString& key)
{
    return {key, QStringLiteral("Excel Workbook"), QStringLiteral("xlsx")};
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty location, or one that is neither a folder nor can be made, falls back to home.
    if (!documents.isEmpty() && (QFileInfo(documents).isDir() || QDir().mkpath(documents)))
        return documents;
    return QDir::homePath();
}

QString exportStartFolder(const ExportKind& kind)
{
    const QString remembered = settings::value(kFolders, kind.key);
    // A remembered folder that has since been removed is passed over.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return documentsFolder();
}

QString withExtension(const QString& name, const QString& extension)
{
    const QString ending = QLatin1Char('.') + extension;
    // "Report" becomes "Report.xlsx", "Report.XLSX" stays as it is, and "Report.xls" becomes
    // "Report.xls.xlsx".
    return name.endsWith(ending, Qt::CaseInsensitive) ? name : name + ending;
}

QString chooseExportFile(const ExportKind& kind, const QString& defaultName)
{
    const QString chosen = platform().chooseSaveFileName(QStringLiteral("Save As"), exportStartFolder(kind),
                                                         withExtension(defaultName, kind.extension), kind.filter());
    if (chosen.isEmpty())
        return {};  // cancelled
    // path differs from chosen only when the extension was added here.
    const QString path = withExtension(chosen, kind.extension);
    // The dialog asked about the name it was given; the extension added here
    // can make it another, existing file.
    if (path != chosen && QFileInfo::exists(path)
        && !askYesNoDefaultNo(QStringLiteral("%1 already exists.%2Do you want to replace it?")
                                  .arg(QDir::toNativeSeparators(path), QString::fromLatin1(kCrLf)),
                              MessageIcon::Warning))
        return {};
    return path;
}

void exportWritten(const ExportKind& kind, const QString& path)
{
    // The folder of the written file, not the file itself, is what the next dialog of this kind
    // starts in.
    settings::setValue(kFolders, kind.key, QFileInfo(path).absolutePath());
    announce(QStringLiteral("Exported to ") + QDir::toNativeSeparators(path));
}
