// Draws the pages of a print file on a QPrinter, the way a dot-matrix printer
// laid them out: a fixed grid of 72 lines down the printable height and 80
// normal columns (10 per inch) across its width. Condensed text sets 17
// characters where normal text sets 10, so 136 condensed characters take the
// width of 80 normal ones. Emphasised and double-strike text is bold, on the
// same pitch. The text is set in DejaVu Sans Mono (else Liberation Mono),
// loaded from its TrueType file, so a PDF of the pages keeps searchable text.
#pragma once

#include "spooler/print_tokens.h"

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

namespace spool {

inline constexpr int kNormalColumns = 80;
inline constexpr int kCondensedColumns = 136;

class PagePrinter {
public:
    explicit PagePrinter(QPrinter& printer);

    // Prints every page as one job. False with *error set when the printer
    // could not be started.
    bool print(const QList<QStringList>& pages, QString* error);

private:
    QPrinter& printer_;
};

}  // namespace spool
