#pragma once
// Saving a report sheet as a spreadsheet file.
#include <QString>

class ReportSheet;

inline constexpr const char* kExcelFilter = "Excel Files (*.xls) | *.xls | Excel Workbook (*.xlsx) | *.xlsx";

// The export of the list and report screens: ignored while another export or
// fill is busy; "No details found." without data; the folder "Excel Files"
// under the application folder; the save dialog; the overwrite question; the
// name used as typed; errors shown with their own text, cancel silent.
void exportSheetGuarded(const ReportSheet& sheet, bool dataPresent, const QString& defaultName);

// The plain export: the dialog, the overwrite question and the file.
void exportSheetPlain(const ReportSheet& sheet, const QString& folder, const QString& defaultName);

// "<application folder>/Excel Files"
QString exportFolder();

// The hourglass while a fill or an export runs; an export asked for meanwhile is ignored.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
