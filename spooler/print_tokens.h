// Reading a print file: the attribute tokens inside a line, and the split of
// the whole file into pages.
//
// A print file is plain text in a single-byte code page (Windows-1252), one
// line per printer line, CRLF or LF at the end of each. Every page is exactly
// kLinesPerPage lines. Inside a line, a backslash and one letter switch a print
// attribute: upper case on, lower case off.
//   \E \e  emphasised      \D \d  double strike      \C \c  condensed
// The tokens take no columns. An attribute stays on until it is switched off,
// also across lines. A backslash followed by anything else is printed as it is.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace spool {

inline constexpr int kLinesPerPage = 72;

struct Attributes {
    bool emphasised = false;
    bool doubleStrike = false;
    bool condensed = false;
    bool operator==(const Attributes&) const = default;
};

// Text printed with one set of attributes.
struct Run {
    QString text;
    bool emphasised = false;
    bool doubleStrike = false;
    bool condensed = false;
    Attributes attributes() const { return {emphasised, doubleStrike, condensed}; }
    bool operator==(const Run&) const = default;
};

struct ParsedLine {
    QList<Run> runs;     // in order; never an empty run, never two neighbours alike
    Attributes carried;  // the attributes in force after the line, for the next one
};

// Splits one line (without its line end) into runs, starting with the
// attributes carried in from the line before.
ParsedLine parseLine(const QString& line, Attributes state);

// The file's bytes as text: Windows-1252 (Latin-1 plus the printable
// characters Windows puts in 0x80-0x9F).
QString decodeCodePage(const QByteArray& bytes);

// The file's lines in pages of kLinesPerPage; the last page may be shorter.
// A line end at the very end of the file does not start another line. An empty
// file gives no pages.
QList<QStringList> splitPages(const QByteArray& bytes);

}  // namespace spool
