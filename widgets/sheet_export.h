#pragma once
// Saving a report sheet as an Excel workbook (.xlsx).
#include "core/export_file.h"

#include <QString>

class ReportSheet;

// The export of the list and report screens: ignored while another export or
// fill is busy; "No details found." without data; the save dialog of
// chooseExportFile (the kind's folder, the default name with ".xlsx"); errors
// shown with their own text, cancel silent; "Exported to ..." once written.
void exportSheetGuarded(const ReportSheet& sheet, bool dataPresent, const ExportKind& kind,
                        const QString& defaultName);

// The plain export: the dialog and the file.
void exportSheetPlain(const ReportSheet& sheet, const ExportKind& kind, const QString& defaultName);

// The hourglass while a fill or an export runs; an export asked for meanwhile is ignored.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
