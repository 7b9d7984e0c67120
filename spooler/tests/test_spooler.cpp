// The print spooler: token and page reading on their own, then the real
// rozazuzeduz printing the reference print file into a PDF and through CUPS.
#include "spooler/print_tokens.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>

// Texts in failures as texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace spool {
// Googletest finds PrintTo by argument-dependent lookup, so it must sit in namespace spool beside
// Run. A failing comparison then shows each run as its text followed by the letters of the
// attributes that are on, for example "HEAD" E D.
void PrintTo(const Run& run, std::ostream* os)
{
    *os << '"' << run.text.toStdString() << '"' << (run.emphasised ? " E" : "")
        << (run.doubleStrike ? " D" : "") << (run.condensed ? " C" : "");
}
// Shows the set attributes as letters in braces: {} is plain, {EDC} is all three on.
void PrintTo(const Attributes& a, std::ostream* os)
{
    *os << '{' << (a.emphasised ? "E" : "") << (a.doubleStrike ? "D" : "")
        << (a.condensed ? "C" : "") << '}';
}
}  // namespace spool

namespace {

using spool::Attributes;
using spool::Run;

// CORVINA_SOURCE_DIR is pasted next to a string literal, so it has to expand to a string literal
// itself. The file is expected to hold two full pages.
const QString kReference = QStringLiteral(CORVINA_SOURCE_DIR "/tests/data/spool_two_pages.prn");

// The attribute sets the cases use. Each brace list follows Attributes' member order: emphasised,
// double strike, condensed.
constexpr Attributes kPlain{};
constexpr Attributes kE{true, false, false};
constexpr Attributes kD{false, true, false};
constexpr Attributes kC{false, false, true};
constexpr Attributes kED{true, true, false};
constexpr Attributes kEC{true, false, true};
constexpr Attributes kDC{false, true, true};

// Builds the expected run in Run's member order, plain unless told otherwise. The text is read as
// UTF-8, so a case can hold non-ASCII characters.
Run run(const char* text, Attributes a = {})
{
    return {QString::fromUtf8(text), a.emphasised, a.doubleStrike, a.condensed};
}

// ---- tokens -------------------------------------------------------------

struct TokenCase {
    // Becomes the instance's name through the lambda at the end of the instantiation, so it must
    // be unique and hold only letters, digits and underscores.
    const char* name;
    const char* line;
    // The state carried in from the line before; out is the state expected to be carried on to the
    // next line.
    Attributes in;
    QList<Run> runs;
    Attributes out;
};

class TokenParsing : public ::testing::TestWithParam<TokenCase> {};

// Checks both halves of the result, because a token left on at the end of a line changes only
// carried.
TEST_P(TokenParsing, SplitsIntoRuns)
{
    const TokenCase& c = GetParam();
    const spool::ParsedLine parsed = spool::parseLine(QString::fromUtf8(c.line), c.in);
    EXPECT_EQ(parsed.runs, c.runs);
    EXPECT_EQ(parsed.carried, c.out);
}

// Several cases pin edge rules down. "on_and_off_with_nothing_between" shows that an empty pending
// text makes no run and that neighbouring runs with equal attributes merge into "ab". In
// "literal_backslash", \T and \x are no tokens. In "backslash_before_token", the first backslash
// prints because the character after it is no token letter, and the second one then starts \E. A
// tab prints as a blank. "tokens_only" yields no runs at all, only the carried state.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenParsing,
    ::testing::Values(
        TokenCase{"plain", "TOTAL 12.50", kPlain, {run("TOTAL 12.50")}, kPlain},
        TokenCase{"emphasised_double", R"(a \E\DHEAD\e\d b)", kPlain,
                  {run("a "), run("HEAD", kED), run(" b")}, kPlain},
        TokenCase{"emphasised_condensed", R"(\E\CHEAD\e\c b)", kPlain,
                  {run("HEAD", kEC), run(" b")}, kPlain},
        TokenCase{"double_condensed", R"(x\D\Cnarrow\d\c)", kPlain,
                  {run("x"), run("narrow", kDC)}, kPlain},
        TokenCase{"double_only", R"(\DDS\d-)", kPlain, {run("DS", kD), run("-")}, kPlain},
        TokenCase{"condensed_only", R"(n\Ccc\cn)", kPlain,
                  {run("n"), run("cc", kC), run("n")}, kPlain},
        TokenCase{"switched_off_one_at_a_time", R"(\E\Dab\ecd\de)", kPlain,
                  {run("ab", kED), run("cd", kD), run("e")}, kPlain},
        TokenCase{"state_carried_in", "still bold", kED, {run("still bold", kED)}, kED},
        TokenCase{"carried_in_then_off", R"(bold\e plain)", kE, {run("bold", kE), run(" plain")}, kPlain},
        TokenCase{"left_on_at_line_end", R"(a\Cnarrow)", kPlain, {run("a"), run("narrow", kC)}, kC},
        TokenCase{"token_is_last", R"(text\E)", kPlain, {run("text")}, kE},
        TokenCase{"tokens_only", R"(\E\D\C)", kPlain, {}, Attributes{true, true, true}},
        TokenCase{"on_and_off_with_nothing_between", R"(a\E\eb)", kPlain, {run("ab")}, kPlain},
        TokenCase{"off_when_already_off", R"(\eab)", kPlain, {run("ab")}, kPlain},
        TokenCase{"literal_backslash", R"(C:\TEMP\x)", kPlain, {run(R"(C:\TEMP\x)")}, kPlain},
        TokenCase{"double_backslash", R"(back\\slash)", kPlain, {run(R"(back\\slash)")}, kPlain},
        TokenCase{"backslash_before_token", R"(a\\Eb)", kPlain, {run(R"(a\)"), run("b", kE)}, kE},
        TokenCase{"backslash_at_line_end", R"(end\)", kC, {run(R"(end\)", kC)}, kC},
        TokenCase{"control_character_is_a_blank", "a\tb", kPlain, {run("a b")}, kPlain},
        TokenCase{"empty_line_keeps_state", "", kDC, {}, kDC}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- pages --------------------------------------------------------------

struct SplitCase {
    const char* name;
    int lines;
    const char* lineEnd;
    // Whether the last line also gets a line end, which must not start another, empty line.
    bool endsWithLineEnd;
    QList<int> pageSizes;
};

class PageSplit : public ::testing::TestWithParam<SplitCase> {};

// The numbering carries on across pages, so a line that is lost or doubled at a page break fails
// the content check.
TEST_P(PageSplit, SeventyTwoLinesAPage)
{
    const SplitCase& c = GetParam();
    QByteArray bytes;
    for (int i = 0; i < c.lines; ++i) {
        bytes += "line " + QByteArray::number(i);
        // Writes a line end after every line but the last, and after the last one only when the
        // case asks for it.
        if (i + 1 < c.lines || c.endsWithLineEnd)
            bytes += c.lineEnd;
    }
    const QList<QStringList> pages = spool::splitPages(bytes);
    QList<int> sizes;
    for (const QStringList& page : pages)
        sizes.append(int(page.size()));
    // An ASSERT, so the content loop only runs once the page sizes already match.
    ASSERT_EQ(sizes, c.pageSizes);
    int n = 0;
    for (const QStringList& page : pages)
        for (const QString& line : page)
            ASSERT_EQ(line, QStringLiteral("line %1").arg(n++));
}

// Some cases trace the page rules. With 144 lines and a final CRLF, the result is 72 and 72, not
// an extra page holding one empty line. With 73 lines, the result is 72 and 1. An empty file
// returns before any decoding and gives no pages.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageSplit,
    ::testing::Values(SplitCase{"two_pages_crlf", 144, "\r\n", true, {72, 72}},
                      SplitCase{"two_pages_lf", 144, "\n", true, {72, 72}},
                      SplitCase{"no_line_end_at_the_end", 144, "\r\n", false, {72, 72}},
                      SplitCase{"partial_last_page", 150, "\r\n", true, {72, 72, 6}},
                      SplitCase{"one_line_more", 73, "\n", false, {72, 1}},
                      SplitCase{"short_page", 5, "\r\n", true, {5}},
                      SplitCase{"empty_file", 0, "\r\n", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Mixes CRLF and bare LF line ends: the two empty lines show that a blank line still counts and
// that only a \r directly before \n is dropped. The bytes from 0x80 to 0x9F go through the Windows
// table, and the others go through Latin-1.
TEST(PageSplit, BlankLinesCountAndCodePageIsWindows1252)
{
    const QList<QStringList> pages = spool::splitPages("Caf\xe9 \x80 5\r\n\r\n\n\xa3\x93x\x94\r\n");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], (QStringList{QStringLiteral(u"Café € 5"), QString(), QString(),
                                     QStringLiteral(u"£“x”")}));
}

// ---- the real program ---------------------------------------------------

struct Result {
    // Stays -1 when the program did not finish in time or ended abnormally, so tests can tell a
    // crash or a hang from the program's own failure status.
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to 60 s for the program. On timeout, or when the program cannot start at all, it is
// killed and only an error text is returned. Output is read after the program finishes and decoded
// as UTF-8.
Result runProgram(const QString& program, const QStringList& args,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Result r;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        r.err = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return r;
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

Result spooler(const QStringList& args,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    // SPOOLER_PATH, like CORVINA_SOURCE_DIR, must expand to a string literal.
    return runProgram(QStringLiteral(SPOOLER_PATH), args, env);
}

int pdfPages(const QString& pdf)
{
    // Reads the "Pages:" line of pdfinfo. MultilineOption lets ^ match at the start of each line.
    const Result r = runProgram(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral(R"(^Pages:\s+(\d+))"),
                                      QRegularExpression::MultilineOption)
                       .match(r.out);
    // -1 when pdfinfo fails or prints no page count, for example for a PDF that is still being
    // written.
    return r.exitCode == 0 && m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A word's box on its page, in points, from pdftotext -bbox.
struct Word {
    // wordBoxes counts pages from 1, so 0 marks a word that was not found.
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct BoxedText {
    double pageWidth = 0, pageHeight = 0;
    // A multimap, because the same word can occur more than once in the PDF.
    std::multimap<QString, Word> words;
};

// Finds the next page tag and the next word tag from the same position and takes whichever comes
// first. A page tag raises the page number, so each word belongs to the page tag before it:
// "<page><word>A</word><page><word>B" puts A on page 1 and B on page 2. If pdftotext or the file
// fails, pageHeight stays 0.
BoxedText wordBoxes(const QString& pdf, const QString& dir)
{
    BoxedText boxes;
    const QString html = dir + QStringLiteral("/boxes.html");
    if (runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, html}).exitCode != 0)
        return boxes;
    QFile file(html);
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression pageRe(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordRe(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    int page = 0;
    qsizetype at = 0;
    while (true) {
        const auto p = pageRe.match(text, at);
        const auto w = wordRe.match(text, at);
        if (p.hasMatch() && (!w.hasMatch() || p.capturedStart() < w.capturedStart())) {
            ++page;
            boxes.pageWidth = p.captured(1).toDouble();
            boxes.pageHeight = p.captured(2).toDouble();
            at = p.capturedEnd();
        } else if (w.hasMatch()) {
            const Word word{page, w.captured(1).toDouble(), w.captured(2).toDouble(),
                            w.captured(3).toDouble(), w.captured(4).toDouble()};
            boxes.words.emplace(w.captured(5), word);
            at = w.capturedEnd();
        } else {
            break;
        }
    }
    return boxes;
}

class SpoolerToPdf : public ::testing::Test {
protected:
    // A new folder for each test, removed afterwards, so no PDF from one test is found by another.
    QTemporaryDir dir;
    QString pdf() const { return dir.path() + QStringLiteral("/out.pdf"); }
};

TEST_F(SpoolerToPdf, ReferenceFileTextAtItsPlaces)
{
    ASSERT_TRUE(QFileInfo::exists(kReference));
    // Prints the reference file into a PDF with the real program, as a separate process.
    const Result r = spooler({QStringLiteral("--pdf"), pdf(), kReference});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(pdfPages(pdf()), 2);

    const Result text = runProgram(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-layout"), pdf(), QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // pdftotext -layout ends each page with a form feed, so the split gives one text per page.
    const QStringList pages = text.out.split(u'\f');
    ASSERT_GE(pages.size(), 2);

    // Every line shows on its own page, in its order, with the tokens gone.
    static const QRegularExpression marker(QStringLiteral(R"(^\s*L(\d{3}))"));
    // Page p must hold exactly the markers p*72+1 to p*72+72, in order; page 2, for example, holds
    // 73 to 144.
    for (int p = 0; p < 2; ++p) {
        QList<int> numbers;
        for (const QString& line : pages[p].split(u'\n')) {
            const auto m = marker.match(line);
            if (m.hasMatch())
                numbers.append(m.captured(1).toInt());
        }
        QList<int> expected;
        for (int n = p * 72 + 1; n <= p * 72 + 72; ++n)
            expected.append(n);
        EXPECT_EQ(numbers, expected) << "page " << p + 1;
    }
    // pdftotext guesses the blanks between words from their distance; one is enough here.
    const QString all = QString(text.out).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
    for (const char* token : {"\\E", "\\e", "\\D", "\\d", "\\C", "\\c"})
        EXPECT_FALSE(all.contains(QLatin1String(token))) << token;
    const QStringList shown = {
        QStringLiteral("L001 CORVINA TELEPHONE BILLS"), QStringLiteral("L002 EMPHCOND TAIL"),
        QStringLiteral("L003 DSCOND TAIL"), QStringLiteral("L004 DOUBLE TAIL"),
        QStringLiteral("L005 CONDENSED TAIL"), QStringLiteral(R"(L006 C:\TEMP\x back\\slash)"),
        QStringLiteral(u"L007 Café € 5"), QStringLiteral("L009 still plain"),
        QStringLiteral("L015 token at the end"), QStringLiteral("L016 bold"),
        QStringLiteral("L072 last of page one"), QStringLiteral("L073 first of page two"),
        QStringLiteral("L144 last of page two")};
    for (const QString& s : shown)
        EXPECT_TRUE(all.contains(s)) << s.toStdString();

    // Emphasised and double-strike text prints bold.
    const Result fonts = runProgram(QStringLiteral("pdffonts"), {pdf()});
    // A bold face appears in pdffonts' list only when some run was drawn with a bold face.
    EXPECT_TRUE(fonts.out.contains(QStringLiteral("Bold"))) << fonts.out.toStdString();

    // Geometry: the 72 lines fill the page height at an even pitch; 80 normal
    // and 136 condensed columns both span the printable width; a column is
    // the same place whatever the attributes before it.
    const BoxedText boxes = wordBoxes(pdf(), dir.path());
    // Zero here means wordBoxes found no page, so the geometry checks below would be meaningless.
    ASSERT_GT(boxes.pageHeight, 0);
    // A missing word comes back as a default Word on page 0, so the page assertions fail instead
    // of the test reading a missing entry.
    auto word = [&](const QString& w) -> Word {
        const auto it = boxes.words.find(w);
        return it == boxes.words.end() ? Word{} : it->second;
    };
    const Word first = word(QStringLiteral("L001"));
    const Word last = word(QStringLiteral("L072"));
    ASSERT_EQ(first.page, 1);
    ASSERT_EQ(last.page, 1);
    const double pitch = (last.yMin - first.yMin) / 71;
    // The 72 lines must fill most of the page without overrunning it. For an 842-point page, the
    // pitch has to lie between about 9.94 and 11.69 points.
    EXPECT_GT(pitch * 72, 0.85 * boxes.pageHeight);
    EXPECT_LT(pitch * 72, boxes.pageHeight);
    for (int n = 1; n <= 144; ++n) {
        const Word w = word(QStringLiteral("L%1").arg(n, 3, 10, QChar(u'0')));
        if (n == 13 || n == 14)
            continue;  // those markers are part of longer words
        EXPECT_EQ(w.page, (n - 1) / 72 + 1) << "L" << n;
        // Each marker must sit within 15% of a pitch of its place on the grid, and within half a
        // point of L001's left edge.
        EXPECT_NEAR(w.yMin, first.yMin + ((n - 1) % 72) * pitch, 0.15 * pitch) << "L" << n;
        EXPECT_NEAR(w.xMin, first.xMin, 0.5) << "L" << n;
    }
    // The marker and 76 letters make 80 characters, one full normal line. The condensed line that
    // follows holds 4 + 132 = 136 characters.
    const Word normal = word(QStringLiteral("L013") + QString(76, u'N'));
    const Word condensed = word(QStringLiteral("L014") + QString(132, u'K'));
    ASSERT_EQ(normal.page, 1);
    ASSERT_EQ(condensed.page, 1);
    const double normalWidth = normal.xMax - normal.xMin;
    EXPECT_GT(normalWidth, 0.85 * boxes.pageWidth);
    EXPECT_LT(normal.xMax, boxes.pageWidth);
    // 136 condensed columns must span the same width as 80 normal ones, within 1%.
    EXPECT_NEAR(condensed.xMax - condensed.xMin, normalWidth, 0.01 * normalWidth);
    const double column = normalWidth / 80;
    for (const char* amount : {"AMT010", "AMT011", "AMT012"}) {
        const Word w = word(QString::fromLatin1(amount));
        EXPECT_EQ(w.page, 1) << amount;
        EXPECT_NEAR(w.xMin, first.xMin + 60 * column, 0.2 * column) << amount;
    }
}

// The text of a PDF, page by page, as pdftotext reads it: each line with its
// runs of blanks taken as one, blank lines left out.
QList<QStringList> pdfText(const QString& pdf)
{
    // Prints to "-" so the text comes back on standard output.
    const Result text = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    QList<QStringList> pages;
    for (const QString& page : text.out.split(u'\f')) {
        QStringList lines;
        for (const QString& line : page.split(u'\n'))
            if (!line.simplified().isEmpty())
                lines << line.simplified();
        pages << lines;
    }
    // The last page's form feed leaves an empty text after it, which is not a page.
    while (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();  // after the last page's form feed
    return pages;
}

// The same of a print file: the printed text of its lines, without the printer controls.
QList<QStringList> printedText(const QString& printFile)
{
    // Reads the print file the way PagePrinter does, carrying the state across lines and pages.
    // Blank lines are dropped as pdfText drops them, so the two results can be compared directly.
    QFile file(printFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << printFile.toStdString();
    QList<QStringList> pages;
    Attributes state;
    for (const QStringList& page : spool::splitPages(file.readAll())) {
        QStringList lines;
        for (const QString& line : page) {
            const spool::ParsedLine parsed = spool::parseLine(line, state);
            state = parsed.carried;
            QString text;
            for (const Run& r : parsed.runs)
                text += r.text;
            if (!text.simplified().isEmpty())
                lines << text.simplified();
        }
        pages << lines;
    }
    return pages;
}

// The faces the PDF embeds, from pdffonts: name, type and whether it maps its glyphs to characters.
QStringList embeddedFonts(const QString& pdf)
{
    // Skips pdffonts' two heading lines. A type can be one or two words, so the type is whatever
    // lies between the name and the last six fields, and fields[size-3] is the unicode column. For
    // example, "X CID TrueType Identity-H yes yes yes 12 0" gives "X CID TrueType yes".
    const Result fonts = runProgram(QStringLiteral("pdffonts"), {pdf});
    QStringList found;
    for (const QString& line : fonts.out.split(u'\n').mid(2)) {
        const QStringList fields = line.simplified().split(u' ');
        // name, type (one or two words), encoding, emb, sub, uni, object, generation
        if (fields.size() >= 8)
            found << fields[0] + u' ' + fields.mid(1, fields.size() - 7).join(u' ') + u' ' + fields[fields.size() - 3];
    }
    return found;
}

// Statements of both layouts come back from the PDF as text, line by line:
// the print is set in a TrueType face whose glyphs map to their characters.
TEST_F(SpoolerToPdf, StatementsReadBackAsTheirText)
{
    // Three statement files: the PDF text of each must match what its print file prints.
    for (const char* name : {"print_bank_55.prn", "print_bank_56.prn", "print_salary_3.prn"}) {
        SCOPED_TRACE(name);
        const QString printFile = QStringLiteral(CORVINA_SOURCE_DIR "/tests/data/") + QString::fromLatin1(name);
        QFile::remove(pdf());
        const Result r = spooler({QStringLiteral("--pdf"), pdf(), printFile});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<QStringList> expected = printedText(printFile);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(pdfText(pdf()), expected);
        // Every embedded face must be one of the two families, a CID TrueType face whose glyphs
        // map back to characters.
        for (const QString& font : embeddedFonts(pdf()))
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^(DejaVuSansMono|LiberationMono)\\S* CID TrueType yes$"))
                            .match(font)
                            .hasMatch())
                << font.toStdString();
        // Without this check, a PDF with no fonts at all would pass the loop above.
        EXPECT_FALSE(embeddedFonts(pdf()).isEmpty());
    }
}

// The face comes from its file, not from the system's font settings: with
// settings that offer only Type 1 fonts (or none at all) the PDF still holds
// searchable text in the TrueType face.
TEST_F(SpoolerToPdf, TheTrueTypeFaceWhateverTheFontSettings)
{
    struct Case {
        const char* name;
        const char* folders;
    };
    // Font folders for fontconfig. The empty case leaves the system no folders at all.
    const Case cases[] = {{"Type 1 fonts only", "<dir>/usr/share/fonts/X11/Type1</dir><dir>/usr/share/fonts/type1</dir>"},
                          {"no fonts", ""}};
    const QString printFile = QStringLiteral(CORVINA_SOURCE_DIR "/tests/data/print_salary_3.prn");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString config = dir.path() + QStringLiteral("/fonts.conf");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A fontconfig file that knows only the case's folders, with its cache in the test's own
        // folder. FONTCONFIG_FILE makes the spooler read it.
        file.write(QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>")
                   + c.folders + "<cachedir>" + QFile::encodeName(dir.path()) + "/fc-cache</cachedir></fontconfig>\n");
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FONTCONFIG_FILE"), config);
        QFile::remove(pdf());
        const Result r = spooler({QStringLiteral("--pdf"), pdf(), printFile}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(pdfText(pdf()), printedText(printFile));
        const QStringList fonts = embeddedFonts(pdf());
        // Exactly the regular and the bold face are loaded from their files, whatever the settings
        // offer.
        ASSERT_EQ(fonts.size(), 2) << fonts.join(QStringLiteral(", ")).toStdString();  // regular and bold
        for (const QString& font : fonts)
            EXPECT_TRUE(font.contains(QStringLiteral(" CID TrueType yes"))) << font.toStdString();
    }
}

TEST_F(SpoolerToPdf, PathWithTrailingBlanksIsFound)
{
    // Two trailing blanks: the file is found only through existingPath's trimmed retry.
    const Result r = spooler({QStringLiteral("--pdf"), pdf(), kReference + QStringLiteral("  ")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(pdf()), 2);
}

TEST_F(SpoolerToPdf, UnusableFileIsRefusedWithAMessage)
{
    const QString empty = dir.path() + QStringLiteral("/empty.prn");
    // Opening for writing leaves a zero-byte file; the temporary QFile closes it at once.
    QFile(empty).open(QIODevice::WriteOnly);
    struct Case {
        const char* name;
        QString path;
        const char* says;
    };
    const Case cases[] = {
        {"missing", dir.path() + QStringLiteral("/no-such.prn"), "cannot be read"},
        {"a folder", dir.path(), "cannot be read"},
        {"empty", empty, "is empty"},
    };
    for (const Case& c : cases) {
        const Result r = spooler({QStringLiteral("--pdf"), pdf(), c.path});
        EXPECT_NE(r.exitCode, 0) << c.name;
        // A non-zero exit alone would also let a crash or a hang pass.
        EXPECT_NE(r.exitCode, -1) << c.name << " crashed or hung: " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.says))) << c.name << ": " << r.err.toStdString();
        // The message must name the path as given, so the user can see which file failed.
        EXPECT_TRUE(r.err.contains(c.path)) << c.name << ": " << r.err.toStdString();
        // The program gives up before the printer is set up, so no PDF may appear.
        EXPECT_FALSE(QFileInfo::exists(pdf())) << c.name;
    }
    // No CUPS to ask: there is no default printer.
    QProcessEnvironment noCups = QProcessEnvironment::systemEnvironment();
    // Points CUPS at a socket that does not exist. PRINTER and LPDEST are removed because they can
    // name a default destination.
    noCups.insert(QStringLiteral("CUPS_SERVER"), dir.path() + QStringLiteral("/no-cups.sock"));
    noCups.remove(QStringLiteral("PRINTER"));
    noCups.remove(QStringLiteral("LPDEST"));
    const Result noPrinter = spooler({kReference}, noCups);
    EXPECT_EQ(noPrinter.exitCode, 3) << noPrinter.err.toStdString();
    EXPECT_TRUE(noPrinter.err.contains(QStringLiteral("no default printer"))) << noPrinter.err.toStdString();

    const Result noArgs = spooler({});
    // No print file is a command-line error, status 2.
    EXPECT_EQ(noArgs.exitCode, 2);
    EXPECT_TRUE(noArgs.err.contains(QStringLiteral("usage"))) << noArgs.err.toStdString();
}

TEST_F(SpoolerToPdf, EightyEightCondensedPagesQuickly)
{
    QByteArray bytes;
    // 88 × 72 = 6336 lines: exactly 88 full pages.
    for (int n = 0; n < 88 * 72; ++n) {
        // 136 condensed characters a line, every third line also bold.
        QByteArray text = QByteArray::number(n).rightJustified(6, '0');
        while (text.size() < 136)
            text += " 0123456789";
        text.truncate(136);
        // Every line switches all its attributes off at its end, so no state carries over to the
        // next line.
        bytes += (n % 3 == 0 ? "\\C\\E\\D" : "\\C") + text + "\\e\\d\\c\r\n";
    }
    const QString file = dir.path() + QStringLiteral("/rpt.prn");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    QElapsedTimer timer;
    timer.start();
    const Result r = spooler({QStringLiteral("--pdf"), pdf(), file});
    const qint64 ms = timer.elapsed();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::printf("88 pages into a PDF: %lld ms\n", static_cast<long long>(ms));
    EXPECT_EQ(pdfPages(pdf()), 88);
    // 2 s on an idle machine; the margin allows for a busy one.
    EXPECT_LT(ms, 6000);
}

// ---- a real print through CUPS ------------------------------------------

// The set-up is scripts/pdf-printer: a cups-pdf queue as the default printer,
// whose PDF must keep the print's text as the spooler's own PDF does.
TEST(SpoolerThroughCups, PrintsOnTheDefaultPrinter)
{
    const QString script = QStringLiteral(CORVINA_SOURCE_DIR "/scripts/pdf-printer");
    // Prints the reason to stdout, where it shows even in a quiet run, and returns it for
    // GTEST_SKIP's message.
    auto skip = [](const QString& reason) {
        std::printf("CUPS print test skipped: %s\n", qPrintable(reason));
        return reason.toStdString();
    };
    // "lpstat -r" reports whether the CUPS scheduler is running.
    const Result scheduler = runProgram(QStringLiteral("lpstat"), {QStringLiteral("-r")});
    if (scheduler.exitCode != 0 || !scheduler.out.contains(QStringLiteral("scheduler is running")))
        GTEST_SKIP() << skip(QStringLiteral("the CUPS scheduler is not running (run scripts/pdf-printer)"));
    const Result destination = runProgram(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    if (!destination.out.contains(QStringLiteral("CorvinaPDF")))
        GTEST_SKIP() << skip(QStringLiteral("CorvinaPDF is not the default printer (run scripts/pdf-printer)"));
    // The script's out-dir command prints the folder where cups-pdf writes.
    const Result outDir = runProgram(script, {QStringLiteral("out-dir")});
    const QString folder = outDir.out.trimmed();
    if (outDir.exitCode != 0 || folder.isEmpty())
        GTEST_SKIP() << skip(QStringLiteral("no cups-pdf output folder: ") + outDir.err.trimmed());

    // A name of its own, so that the job's PDF cannot be an older one.
    QTemporaryDir dir;
    // A millisecond timestamp makes the stem unique, so the glob below can only match this job's
    // PDF.
    const QString stem = QStringLiteral("spool-%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString file = dir.path() + u'/' + stem + QStringLiteral(".prn");
    ASSERT_TRUE(QFile::copy(kReference, file));

    const Result r = spooler({file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    QElapsedTimer waited;
    waited.start();
    QString found;
    int pages = -1;
    // Polls every 250 ms for up to 30 s, until a PDF with the stem exists and pdfinfo can read its
    // page count.
    while (waited.elapsed() < 30000) {
        const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*%1*.pdf").arg(stem)}, QDir::Files);
        if (!pdfs.isEmpty()) {
            found = folder + u'/' + pdfs.first();
            pages = pdfPages(found);  // -1 while cups-pdf is still writing it
            if (pages > 0)
                break;
        }
        QThread::msleep(250);
    }
    ASSERT_FALSE(found.isEmpty()) << "no PDF for job " << stem.toStdString() << " in "
                                  << folder.toStdString() << " after 30 s";
    EXPECT_EQ(pages, 2) << found.toStdString();
    // The printer's PDF holds the text too: every line reads back.
    EXPECT_EQ(pdfText(found), printedText(file));
    // Removes the PDF, since the output folder lies outside the temporary folder.
    QFile::remove(found);
}

}  // namespace

int main(int argc, char** argv)
{
    // The spooler runs without a display; its messages then go to stderr only.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
