/*
 * Reads a written workbook back through Python's openpyxl, run as a separate process, and turns
 * what it prints into a WorkbookSheet. runOpenpyxl runs a script on a path, trying two
 * interpreters, and returns the JSON object that the script printed. readWorkbookSheet runs the
 * embedded reader script through runOpenpyxl and copies the sheet's extent, its cells and its
 * hidden columns out of that object.
 */
#include "workbook_reader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The script exits with code 3 when openpyxl cannot be imported, so the caller can try another
// interpreter. It reports only cells holding a value; dates become ISO dates and other values that
// are not text become Python's repr.
const char* kReader = R"(import sys, json
try:
    import openpyxl
except ImportError as error:
    sys.stderr.write("%s: %s" % (sys.executable, error))
    sys.exit(3)
sheet = openpyxl.load_workbook(sys.argv[1]).active
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        value = cell.value
        if cell.is_date:
            value = value.date().isoformat() if hasattr(value, "date") else str(value)
        elif not isinstance(value, str):
            value = repr(value)
        cells[cell.coordinate] = {"type": cell.data_type, "value": value, "format": cell.number_format}
print(json.dumps({"rows": sheet.max_row, "columns": sheet.max_column, "cells": cells,
                  "hidden": sorted(k for k, d in sheet.column_dimensions.items() if d.hidden)}))
)";

}  // namespace

std::optional<QJsonObject> runOpenpyxl(const char* script, const QString& path)
{
    // The python3 first found may be one without the system's packages
    // (python3-openpyxl installs for /usr/bin/python3).
    QStringList missing;
    for (const QString& python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess run;
        run.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
        // A start failure, a crash, or no finish within 30 seconds counts as this interpreter
        // missing, and the next one is tried.
        const bool ran = run.waitForFinished(30000) && run.exitStatus() == QProcess::NormalExit;
        if (!ran) {
            missing << python + QStringLiteral(": ") + run.errorString();
            continue;
        }
        if (run.exitCode() == 3) {
            missing << QString::fromLocal8Bit(run.readAllStandardError());
            continue;
        }
        // Any other failure means openpyxl ran and could not read the file, so a second
        // interpreter is not tried.
        if (run.exitCode() != 0) {
            ADD_FAILURE() << "reading " << path.toStdString() << " with openpyxl failed: "
                          << run.readAllStandardError().toStdString();
            return std::nullopt;
        }
        // Output that is not a JSON object gives an empty object, so the sheet comes back with no
        // cells.
        return QJsonDocument::fromJson(run.readAllStandardOutput()).object();
    }
    ADD_FAILURE() << "python3-openpyxl is needed to read the workbook back; not found: "
                  << missing.join(QStringLiteral("; ")).toStdString();
    return std::nullopt;
}

std::optional<WorkbookSheet> readWorkbookSheet(const QString& path)
{
    const std::optional<QJsonObject> read = runOpenpyxl(kReader, path);
    if (!read)
        return std::nullopt;
    const QJsonObject& root = *read;
    WorkbookSheet sheet;
    // A missing key reads as 0.
    sheet.rows = root.value(QLatin1String("rows")).toInt();
    sheet.columns = root.value(QLatin1String("columns")).toInt();
    const QJsonObject cells = root.value(QLatin1String("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        sheet.cells.insert(it.key(), {c.value(QLatin1String("type")).toString(),
                                      c.value(QLatin1String("value")).toString(),
                                      c.value(QLatin1String("format")).toString()});
    }
    for (const QJsonValue& column : root.value(QLatin1String("hidden")).toArray())
        sheet.hiddenColumns << column.toString();
    return sheet;
}
