/*
 * Builds the shared sheet styles from a default SheetStyle, changing only the fields each role
 * needs.
 */
#include "widgets/sheet_styles.h"

namespace sheetstyles {

SheetStyle title(int fontSize, bool bold)
{
    SheetStyle st;
    st.fontName = QStringLiteral("Book Antiqua");
    st.fontSize = fontSize;
    st.bold = bold;
    // QColor takes red, green, blue in this order, so this is navy.
    st.colour = QColor(0x00, 0x00, 0x80);
    return st;
}

SheetStyle heading(int fontSize, const QString& fontName)
{
    SheetStyle st;
    st.fontName = fontName;
    st.fontSize = fontSize;
    st.bold = true;
    st.borders = true;
    // A valid colour; leaving fill invalid would mean no fill.
    st.fill = QColor(0xC0, 0xC0, 0xC0);
    return st;
}

SheetStyle body(int fontSize, bool left, const QString& fontName)
{
    SheetStyle st;
    st.fontName = fontName;
    st.fontSize = fontSize;
    // Otherwise the alignment stays empty: texts left, numbers right.
    if (left)
        st.alignment = Qt::AlignLeft;
    return st;
}

SheetStyle total(int fontSize, const QString& fontName)
{
    SheetStyle st;
    st.fontName = fontName;
    st.fontSize = fontSize;
    st.bold = true;
    st.numberFormat = QStringLiteral("0.00");
    return st;
}

}  // namespace sheetstyles
