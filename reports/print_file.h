#pragma once
// The print file of the statement screens: the sheet as fixed-width text
// pages of 72 lines, handed to the spooler program beside the executable.
// Printer controls are written as a backslash and a letter, capital to switch
// a mode on ("\D", "\C", "\E") and small to switch it off; the spooler turns
// them into the printer's own codes.
#include <QByteArray>
#include <QString>
#include <vector>

class ReportSheet;

// text cut to width characters, or filled with blanks to width: 'L' puts the
// blanks after the text, 'R' before it. Always exactly width characters.
QString padField(const QString& text, int width, char alignment);

struct PrintColumn {
    int width;
    char headingAlign;  // 'L' or 'R'
    char bodyAlign;     // data and total rows
    bool money;         // "0.00": two decimals, no grouping; an empty cell stays empty
};

struct PrintLayout {
    int markerColumn;                  // hidden column: "n" data row, "b" total row, empty = end
    std::vector<PrintColumn> columns;  // printed columns 1..N in order
    QString headingOpen, headingClose, dataOpen, dataClose, totalOpen, totalClose;  // printer controls
};

extern const PrintLayout kBankSummaryPrint;      // 77 printed characters a line
extern const PrintLayout kSalaryStatementPrint;  // 136 printed characters a line

// Sheet rows of the statements: titles in column 1 of rows 1 to 3, column
// headings in row 4, the body from row 5 down.
inline constexpr int kPrintHeadingRow = 4;
inline constexpr int kPrintFirstBodyRow = 5;
inline constexpr int kPrintPageLines = 72;

// The whole print file, Latin-1, lines ending in CR LF. A character the code
// page lacks prints as '?'.
QByteArray makePrintFile(const ReportSheet& sheet, const PrintLayout& layout);

// Writes <application folder>/rpt.prn and starts the spooler
// <application folder>/rozazuzeduz on it. When the file cannot be written or
// the spooler not started: "File Cannot be Printed." and false.
bool printStatement(const ReportSheet& sheet, const PrintLayout& layout);
