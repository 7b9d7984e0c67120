#include "spooler/print_tokens.h"

namespace spool {

namespace {

// The switch a token letter makes, or nullptr when the letter is no token.
bool* attributeFor(QChar letter, Attributes& state)
{
    switch (letter.unicode()) {
    case 'E': case 'e': return &state.emphasised;
    case 'D': case 'd': return &state.doubleStrike;
    case 'C': case 'c': return &state.condensed;
    default: return nullptr;
    }
}

// Control characters (the C1 ones too, left by bytes the code page does not
// define) would print as boxes and shift the columns after them; each prints
// as a blank instead.
QChar printable(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u < 0xa0) ? QChar(u' ') : c;
}

}  // namespace

ParsedLine parseLine(const QString& line, Attributes state)
{
    ParsedLine result;
    QString pending;
    Attributes pendingState = state;
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        if (!result.runs.isEmpty() && result.runs.last().attributes() == pendingState)
            result.runs.last().text += pending;
        else
            result.runs.append({pending, pendingState.emphasised, pendingState.doubleStrike,
                                pendingState.condensed});
        pending.clear();
    };

    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\\' && i + 1 < line.size()) {
            const QChar letter = line.at(i + 1);
            if (bool* flag = attributeFor(letter, state)) {
                flush();
                *flag = letter.isUpper();
                pendingState = state;
                ++i;
                continue;
            }
        }
        pending += printable(c);
    }
    flush();
    result.carried = state;
    return result;
}

QString decodeCodePage(const QByteArray& bytes)
{
    // 0x80-0x9F in Windows-1252; 0 where the code page leaves a byte undefined
    // (those print as the Latin-1 control they are, i.e. a blank).
    static constexpr char16_t high[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
    };
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        char16_t u = b;
        if (b >= 0x80 && b <= 0x9f && high[b - 0x80] != 0)
            u = high[b - 0x80];
        *out++ = QChar(u);
    }
    return text;
}

QList<QStringList> splitPages(const QByteArray& bytes)
{
    QList<QStringList> pages;
    if (bytes.isEmpty())
        return pages;
    const QString text = decodeCodePage(bytes);
    QStringList page;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool lastLine = end < 0;
        if (lastLine)
            end = text.size();
        qsizetype lineEnd = end;
        if (lineEnd > start && text.at(lineEnd - 1) == u'\r')
            --lineEnd;
        page.append(text.mid(start, lineEnd - start));
        if (page.size() == kLinesPerPage) {
            pages.append(page);
            page.clear();
        }
        start = end + 1;
    }
    if (!page.isEmpty())
        pages.append(page);
    return pages;
}

}  // namespace spool
