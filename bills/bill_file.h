#pragma once
// A provider's bill file (xlsx, xls, ods or csv) read into rows of cell
// texts, for the bill import. Only what an import needs is read: the cells'
// values of one sheet, no styles or formulas.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <stdexcept>

namespace bill_file {

// The rows of one sheet, top to bottom, each the texts of its cells from
// column A on: texts as the file holds them, numbers as plain decimal text
// ("1500", "12.5", "-3", "9447000001", never an exponent for a whole number
// of up to 15 digits), booleans "TRUE" or "FALSE", a formula cell by its
// stored result; dates as the file keeps them (an xlsx's as their serial
// number, an ods's or xls's as "2024-03-01" or "2024-03-01 10:30:00"; an
// xls's booleans are its numbers 1 and 0). An empty cell is an empty text; an
// empty row stays in its place as an empty list, so that a row's index is its
// position in the sheet (row 1 of the sheet is rows[0]). A row ends at its
// last text and the table at its last row with one: styled empty cells after
// them are not kept.
struct Table {
    QString sheetName;       // the sheet read (empty for csv)
    QStringList sheetNames;  // every sheet of a workbook, in order
    QVector<QStringList> rows;
};

// A file that cannot be read. what() is the reason in the program's words,
// without the file's name ("The file is damaged: ...", "The workbook is
// protected by a password ..."); the caller names the file.
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
    QString reason() const { return QString::fromStdString(what()); }
};

// The reading was cancelled through the progress callback.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// Called now and then (every few thousand rows) with the share of the work
// done, 0 to 1; returning false cancels: the reader throws Cancelled.
using Progress = std::function<bool(double done)>;

// Files larger than this are refused before they are read.
inline constexpr qint64 kMostBytes = 100LL * 1024 * 1024;

// Reads sheet `sheet` (0 = the first) of the file; the kind is told by the
// file's first bytes (a zip holding a workbook or a spreadsheet document, an
// Office compound file, else text read as csv), not by its name.
// Throws ReadError, or Cancelled.
Table read(const QString& path, int sheet = 0, const Progress& progress = {});

// The readers by kind, for files whose kind is known.
Table readXlsx(const QString& path, int sheet = 0, const Progress& progress = {});
Table readOds(const QString& path, int sheet = 0, const Progress& progress = {});
Table readXls(const QString& path, int sheet = 0, const Progress& progress = {});
// CSV bytes: the encoding (UTF-8 with or without a byte-order mark, UTF-16
// with one, else Windows-1252) and the separator (comma, semicolon or tab) are found from
// the text; quoted cells may hold separators, quotes and line breaks.
Table readCsv(const QByteArray& bytes, const Progress& progress = {});

}  // namespace bill_file
