#pragma once
// The styles of the list and report sheets, in one place: the heading row,
// the body rows and the total rows.
#include "widgets/report_sheet.h"

namespace sheetstyles {

// The title rows of the statements: "Book Antiqua" in navy (0x800000 in the
// sheet's blue-green-red notation).
SheetStyle title(int fontSize, bool bold = true);
// Bold on grey with borders.
SheetStyle heading(int fontSize = 10, const QString& fontName = QStringLiteral("ARIAL"));
// A body cell; left set aligns numbers and texts alike to the left.
SheetStyle body(int fontSize = 8, bool left = false, const QString& fontName = QStringLiteral("ARIAL"));
// Bold amounts with two places.
SheetStyle total(int fontSize = 8, const QString& fontName = QStringLiteral("ARIAL"));

}  // namespace sheetstyles
