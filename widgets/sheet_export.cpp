/*
 * Exports a report sheet to a workbook. The guarded entry refuses while a wait cursor is up or
 * without data, then holds a BusyPointer over the plain path of dialog, save and notice.
 */
#include "widgets/sheet_export.h"

#include "core/messages.h"
#include "widgets/report_sheet.h"

#include <QApplication>
#include <QCursor>

namespace {

// Only the WaitCursor that BusyPointer sets counts here; the BusyCursor of a running SlicedFill
// does not block an export.
bool busy()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

}  // namespace

BusyPointer::BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyPointer::~BusyPointer() { QApplication::restoreOverrideCursor(); }

void exportSheetPlain(const ReportSheet& sheet, const ExportKind& kind, const QString& defaultName)
{
    const QString path = chooseExportFile(kind, defaultName);
    if (path.isEmpty())
        return;  // cancelled
    const QString error = sheet.saveWorkbook(path);
    if (!error.isEmpty()) {
        showWarning(error);
        return;
    }
    exportWritten(kind, path);
}

void exportSheetGuarded(const ReportSheet& sheet, bool dataPresent, const ExportKind& kind,
                        const QString& defaultName)
{
    if (busy())
        return;
    if (!dataPresent) {
        showInfo(QStringLiteral("No details found.   "));
        return;
    }
    // Restored on return from this function, whether exportSheetPlain saved, failed or was
    // cancelled.
    BusyPointer pointer;
    exportSheetPlain(sheet, kind, defaultName);
}
