#include "widgets/sheet_export.h"

#include "core/messages.h"
#include "widgets/report_sheet.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>

namespace {

bool busy()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

}  // namespace

BusyPointer::BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyPointer::~BusyPointer() { QApplication::restoreOverrideCursor(); }

namespace {

// Dialog, overwrite question and writing; false when nothing was written.
void saveThroughDialog(const ReportSheet& sheet, const QString& folder, const QString& defaultName)
{
    const QString path = platform().chooseSaveFileName(QStringLiteral("Save As"), folder, defaultName,
                                                       QString::fromLatin1(kExcelFilter));
    if (path.isEmpty())
        return;  // cancelled
    if (QFileInfo::exists(path)
        && !askYesNo(QStringLiteral("Are you sure you want to overwrite"), programTitle(), MessageIcon::Information))
        return;
    const QString error = sheet.saveWorkbook(path);
    if (!error.isEmpty())
        showInfo(error);
}

}  // namespace

QString exportFolder() { return QDir(platform().applicationFolder()).filePath(QStringLiteral("Excel Files")); }

void exportSheetGuarded(const ReportSheet& sheet, bool dataPresent, const QString& defaultName)
{
    if (busy())
        return;
    if (!dataPresent) {
        showInfo(QStringLiteral("No details found.   "));
        return;
    }
    BusyPointer pointer;
    const QString folder = exportFolder();
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
        showInfo(QStringLiteral("The folder %1 could not be created.").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    saveThroughDialog(sheet, folder, defaultName);
}

void exportSheetPlain(const ReportSheet& sheet, const QString& folder, const QString& defaultName)
{
    saveThroughDialog(sheet, folder, defaultName);
}
