#pragma once
// A written workbook read back by openpyxl (Debian's python3-openpyxl): the
// first sheet's cells with their kind and number format, the columns it
// hides and how far it reaches. A missing openpyxl fails the test.
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

struct WorkbookCell {
    QString type;    // "s" text, "n" number, "d" date; empty for a cell not there
    QString value;   // the text; the number as Python writes it ("1250.4"); the date as "2026-05-01"
    QString format;  // the number format, "General" when none
};

struct WorkbookSheet {
    int rows = 0;
    int columns = 0;
    QHash<QString, WorkbookCell> cells;  // by reference, "A1"; cells holding a value only
    QStringList hiddenColumns;           // "H"

    WorkbookCell cell(const QString& reference) const { return cells.value(reference); }
};

std::optional<WorkbookSheet> readWorkbookSheet(const QString& path);

// Runs an openpyxl script (exit code 3 when openpyxl cannot be imported) on
// the workbook at path and returns the JSON object it prints; a failure or a
// missing openpyxl fails the test and gives nothing.
std::optional<QJsonObject> runOpenpyxl(const char* script, const QString& path);
