/*
 * Builds the three cell styles the statements use: a bold, bordered, grey-filled heading; a body
 * style that can be set left-aligned; and a bold total whose numbers show two decimals.
 */
#include "reports/sheet_styles.h"

namespace sheetstyles {

SheetStyle heading(int fontSize, const QString& fontName)
{
    SheetStyle st;
    st.fontName = fontName;
    st.fontSize = fontSize;
    st.bold = true;
    st.borders = true;
    st.fill = QColor(0xC0, 0xC0, 0xC0);
    return st;
}

SheetStyle body(int fontSize, bool left, const QString& fontName)
{
    SheetStyle st;
    st.fontName = fontName;
    st.fontSize = fontSize;
    // Without left, the body keeps SheetStyle's own alignment.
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
