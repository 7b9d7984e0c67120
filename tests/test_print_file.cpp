#include "core/messages.h"
#include "reports/print_file.h"
#include "widgets/report_sheet.h"
#include "scripted_platform.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kNotPrinted = QStringLiteral("File Cannot be Printed.   ");

QString dataPath(const QString& name) { return QStringLiteral(CORVINA_SOURCE_DIR "/tests/data/") + name; }

// The print file cut into its lines; every line must end in CR LF.
QStringList linesOf(const QByteArray& bytes)
{
    const QString text = QString::fromLatin1(bytes);
    EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
    QStringList lines = text.split(QLatin1String("\r\n"));
    lines.removeLast();  // after the last CR LF
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].contains(QLatin1Char('\r')) || lines[i].contains(QLatin1Char('\n')))
            << "stray line break in line " << i + 1;
    return lines;
}

// A line as the paper shows it: without the printer controls.
QString printed(QString line) { return line.remove(QRegularExpression(QStringLiteral(R"(\\[A-Za-z])"))); }

// Fills the sheet as the statement screens do: three titles, the headings in
// row 4, the data rows, an empty separating row and the total row.
struct Statement {
    const PrintLayout* layout;
    QStringList headings;
    std::function<QString(int, int)> cell;  // data row from 1, column from 1; "" = empty
    std::function<QString(int)> total;      // column from 1
};

void fill(ReportSheet& sheet, const Statement& statement, int dataRows)
{
    const PrintLayout& layout = *statement.layout;
    const int columns = static_cast<int>(layout.columns.size());
    sheet.beginFill();
    sheet.setText(1, 1, QStringLiteral("QZ TELECOM SERVICES LTD"));
    sheet.setText(2, 1, QStringLiteral("Trivandrum Unit"));
    sheet.setText(3, 1, QStringLiteral("Telephone bills of May 2026"));
    for (int c = 1; c <= columns; ++c)
        sheet.setText(kPrintHeadingRow, c, statement.headings.value(c - 1));
    int row = kPrintFirstBodyRow;
    for (int n = 1; n <= dataRows; ++n, ++row) {
        for (int c = 1; c <= columns; ++c) {
            const QString text = statement.cell(n, c);
            if (text.isEmpty())
                continue;
            // Row numbers and amounts go in as numbers, as the screens put them.
            if (c == 1 || layout.columns[c - 1].money)
                sheet.setNumber(row, c, text.toDouble());
            else
                sheet.setText(row, c, text);
        }
        sheet.setText(row, layout.markerColumn, QStringLiteral("n"));
    }
    sheet.setText(row++, layout.markerColumn, QStringLiteral("n"));
    for (int c = 1; c <= columns; ++c) {
        const QString text = statement.total(c);
        if (!text.isEmpty())
            sheet.setText(row, c, text);
    }
    sheet.setText(row, layout.markerColumn, QStringLiteral("b"));
    sheet.endFill();
}

const QStringList kNames{QStringLiteral("Meera Nair"), QStringLiteral("Anil Kumar"),
                         QStringLiteral("Sreelakshmi Venugopalan Pillai"), QStringLiteral("Joseph K")};

Statement bankStatement()
{
    return {&kBankSummaryPrint,
            {"No", "Phone No", "Name", "Emp Code", "Account No", "Branch", "Amount"},
            [](int n, int c) -> QString {
                switch (c) {
                case 1: return QString::number(n);
                case 2: return QStringLiteral("9447%1").arg(100000 + n);
                case 3: return kNames[n % kNames.size()];
                case 4: return QStringLiteral("QZ%1").arg(n, 4, 10, QLatin1Char('0'));
                case 5: return QStringLiteral("SB-%1").arg(70000 + 13 * n);
                case 6: return n % 3 ? QStringLiteral("Pattom") : QStringLiteral("Kowdiar");
                default: return QString::number(n * 12.25 + 0.5);
                }
            },
            [](int c) {
                return c == 3 ? QStringLiteral("Total") : c == 7 ? QStringLiteral("9999.75") : QString();
            }};
}

Statement salaryStatement()
{
    return {&kSalaryStatementPrint,
            {"Sl", "Phone No", "Name", "Emp Code", "Department", "Bill Amt", "Allowance", "Cug", "Sal Ded.",
             "Designation", "Unit"},
            [](int n, int c) -> QString {
                switch (c) {
                case 1: return QString::number(n);
                case 2: return QStringLiteral("0471%1").arg(2300000 + n);
                case 3: return kNames[n % kNames.size()];
                case 4: return QStringLiteral("QZ%1").arg(n);
                case 5: return QStringLiteral("Accounts");
                case 6: return QString::number(n * 101.5);
                case 7: return n == 2 ? QString() : QStringLiteral("300");
                case 8: return QStringLiteral("0");
                case 9: return QString::number(n * 101.5 - 300);
                case 10: return QStringLiteral("Assistant Officer");
                default: return QStringLiteral("TVM");
                }
            },
            [](int c) {
                return c == 3 ? QStringLiteral("Grand Total") : c == 6 ? QStringLiteral("609") : QString();
            }};
}

// Where the two files first part, page and line, both lines shown.
::testing::AssertionResult sameFile(const QByteArray& expected, const QByteArray& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const QStringList want = QString::fromLatin1(expected).split(QLatin1String("\r\n"));
    const QStringList got = QString::fromLatin1(actual).split(QLatin1String("\r\n"));
    int i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i])
        ++i;
    return ::testing::AssertionFailure()
           << "first difference in line " << i + 1 << " (page " << i / kPrintPageLines + 1 << ", line "
           << i % kPrintPageLines + 1 << ")\n  expected: [" << want.value(i).toStdString() << "]\n  actual:   ["
           << got.value(i).toStdString() << "]\n  lines expected " << want.size() - 1 << ", actual "
           << got.size() - 1;
}

// Compares with the reference file under tests/data. On a difference the
// bytes made are left in the temporary folder, for a look or, once read line
// by line, as the new reference.
::testing::AssertionResult sameAsReference(const QString& name, const QByteArray& actual)
{
    QFile reference(dataPath(name));
    ::testing::AssertionResult result = reference.open(QIODevice::ReadOnly)
                                            ? sameFile(reference.readAll(), actual)
                                            : ::testing::AssertionFailure() << "no reference " << name.toStdString();
    if (!result) {
        QFile made(QDir::temp().filePath(name));
        if (made.open(QIODevice::WriteOnly) && made.write(actual) == actual.size())
            result << "\n  made: " << made.fileName().toStdString();
    }
    return result;
}

class PrintFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripted().reset();
        savedFolder_ = scripted().appFolder;
    }
    void TearDown() override
    {
        scripted().appFolder = savedFolder_;
        scripted().reset();
    }

private:
    QString savedFolder_;
};

}  // namespace

TEST(PrintFile, PadField)
{
    const struct {
        const char* text;
        int width;
        char align;
        const char* expected;
    } cases[] = {
        {"Nair", 8, 'L', "Nair    "},   {"Nair", 8, 'R', "    Nair"},     {"Nair", 4, 'L', "Nair"},
        {"Nair", 4, 'R', "Nair"},       {"Meera Nair", 5, 'L', "Meera"},  {"Meera Nair", 5, 'R', "Meera"},
        {"", 3, 'L', "   "},            {"", 3, 'R', "   "},              {"Nair", 0, 'L', ""},
        {"", 0, 'R', ""},               {" x ", 5, 'R', "   x "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.width) + c.align);
        EXPECT_EQ(padField(QString::fromLatin1(c.text), c.width, c.align), QString::fromLatin1(c.expected));
    }
}

// 55 data rows, the separator and the total fill the first page to line 65;
// one more data row pushes the total over to a page of its own.
TEST_F(PrintFileTest, PageBreaksOfTheBankSummary)
{
    const struct {
        int dataRows;
        int pages;
        int totalLine;  // six heading lines, the data rows and the separator on the page, a rule
        const char* reference;
    } cases[] = {{55, 1, 6 + 55 + 1 + 2, "print_bank_55.prn"}, {56, 2, 6 + 2, "print_bank_56.prn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        ReportSheet sheet;
        fill(sheet, bankStatement(), c.dataRows);
        const QByteArray bytes = makePrintFile(sheet, kBankSummaryPrint);
        const QStringList lines = linesOf(bytes);

        ASSERT_EQ(lines.size(), c.pages * kPrintPageLines);
        const QString rule(80, QLatin1Char('-'));
        int dataLines = 0;
        for (int page = 0; page < c.pages; ++page) {
            const QStringList p = lines.mid(page * kPrintPageLines, kPrintPageLines);
            SCOPED_TRACE("page " + std::to_string(page + 1));
            EXPECT_EQ(p[0], QStringLiteral("\\E\\D%1\\e\\d").arg(QStringLiteral("QZ TELECOM SERVICES LTD"), -40));
            EXPECT_EQ(p[3], rule);
            EXPECT_EQ(p[4].left(4), QStringLiteral("\\DNo"));
            EXPECT_EQ(printed(p[4]).size(), 77);
            EXPECT_EQ(p[5], rule);
            // The foot: at least the four blank lines that end every page.
            for (int i = kPrintPageLines - 4; i < kPrintPageLines; ++i)
                EXPECT_EQ(p[i], QString()) << "line " << i + 1;
            for (int i = 6; i < kPrintPageLines; ++i) {
                if (p[i].startsWith(QLatin1String("\\D")) && p[i].endsWith(QLatin1String("\\d"))) {
                    ++dataLines;
                    EXPECT_EQ(printed(p[i]).size(), 77) << "line " << i + 1;
                }
            }
        }
        // Every data row, the separator and the total, none twice: all bold.
        EXPECT_EQ(dataLines, c.dataRows + 2);
        // The total between two rules, on the last page.
        const QStringList last = lines.mid((c.pages - 1) * kPrintPageLines);
        // Columns 1 and 2 of the total row are empty; the name column (16 on) says "Total".
        int total = -1;
        for (int i = 0; i < last.size(); ++i)
            if (printed(last[i]).mid(16, 6) == QLatin1String("Total "))
                total = i;
        ASSERT_GT(total, 0);
        EXPECT_EQ(last[total - 1], rule);
        EXPECT_EQ(last[total + 1], rule);
        EXPECT_EQ(printed(last[total]).size(), 77);
        EXPECT_TRUE(printed(last[total]).endsWith(QLatin1String(" 9999.75")));
        // Bold as the lines above it.
        EXPECT_TRUE(last[total].startsWith(QLatin1String("\\D")) && last[total].endsWith(QLatin1String("\\d")))
            << last[total].toStdString();
        EXPECT_EQ(total + 1, c.totalLine) << "line of the total on its page";

        EXPECT_TRUE(sameAsReference(QString::fromLatin1(c.reference), bytes));
    }
}

TEST_F(PrintFileTest, SalaryStatementAgainstReferences)
{
    const struct {
        int dataRows;
        const char* reference;
    } cases[] = {{3, "print_salary_3.prn"}, {-1, "print_salary_empty.prn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        ReportSheet sheet;
        if (c.dataRows >= 0) {
            fill(sheet, salaryStatement(), c.dataRows);
        } else {
            // Titles and headings only: no row is marked.
            fill(sheet, salaryStatement(), 0);
            sheet.clearRows(kPrintFirstBodyRow, kPrintFirstBodyRow + 1);
        }
        const QByteArray bytes = makePrintFile(sheet, kSalaryStatementPrint);
        const QStringList lines = linesOf(bytes);
        ASSERT_EQ(lines.size(), kPrintPageLines);
        EXPECT_EQ(printed(lines[4]).size(), 136);
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("\\C")) || line.startsWith(QLatin1String("\\D\\C"))) {
                EXPECT_EQ(printed(line).size(), 136) << line.toStdString();
            }
        }

        EXPECT_TRUE(sameAsReference(QString::fromLatin1(c.reference), bytes));
    }
}

// Rows print while they carry a marker: "n" and "b" are printed, others are
// passed over, and the first row without one ends the body.
TEST_F(PrintFileTest, RowsByMarker)
{
    ReportSheet sheet;
    const struct {
        const char* marker;
        const char* name;
    } rows[] = {{"n", "first"}, {"x", "skipped"}, {"n", "second"}, {"", "after the end"}, {"n", "never"}};
    int row = kPrintFirstBodyRow;
    for (const auto& r : rows) {
        sheet.setText(row, 3, QString::fromLatin1(r.name));
        sheet.setText(row++, kBankSummaryPrint.markerColumn, QString::fromLatin1(r.marker));
    }
    const QStringList lines = linesOf(makePrintFile(sheet, kBankSummaryPrint));
    ASSERT_EQ(lines.size(), kPrintPageLines);
    const QString blank3(3, QLatin1Char(' ')), blank11(11, QLatin1Char(' '));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("\\D%1 %2 first ").arg(blank3, blank11))) << lines[6].toStdString();
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("\\D%1 %2 second ").arg(blank3, blank11))) << lines[7].toStdString();
    for (int i = 8; i < kPrintPageLines; ++i)
        EXPECT_EQ(lines[i], QString()) << "line " << i + 1;
}

TEST_F(PrintFileTest, TitlesAndLongTextsAreCut)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString longTitle = letters + letters.toLower() + QStringLiteral("0123456789");  // 62
    const QString longer = (longTitle + longTitle + longTitle).left(150);
    ReportSheet sheet;
    sheet.setText(1, 1, longTitle);
    sheet.setText(2, 1, longTitle.toLower());
    sheet.setText(3, 1, longer);
    sheet.setText(4, 3, QStringLiteral("Name of the subscriber"));  // 22 for 20
    sheet.setText(5, 3, QStringLiteral("Sreelakshmi Venugopalan Pillai"));
    sheet.setText(5, 1, QStringLiteral("12345"));
    sheet.setText(5, kSalaryStatementPrint.markerColumn, QStringLiteral("n"));

    const QStringList lines = linesOf(makePrintFile(sheet, kSalaryStatementPrint));
    EXPECT_EQ(lines[0], "\\E\\D" + longTitle.left(40) + "\\e\\d");
    EXPECT_EQ(lines[1], "\\E\\C" + longTitle.toLower().left(40) + "\\e\\c");
    EXPECT_EQ(lines[2], "\\D\\C" + longer.left(136) + "\\d\\c");
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("\\D\\C%1 %2 Name of the subscrib ").arg(QString(4, ' '),
                                                                                          QString(15, ' '))))
        << lines[4].toStdString();
    // The name is cut; the serial number is a number and prints whole, one wider than its column.
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("\\C12345 %1 Sreelakshmi Venugopa ").arg(QString(15, ' '))))
        << lines[6].toStdString();
    EXPECT_EQ(printed(lines[6]).size(), 137);
}

// The four money columns of the salary statement, 10 wide, right-aligned.
TEST_F(PrintFileTest, MoneyCells)
{
    const struct {
        QVariant cell;
        const char* expected;
    } cases[] = {
        {1234.5, "   1234.50"},
        {QStringLiteral("1234.5"), "   1234.50"},
        {0.0, "      0.00"},
        {-42.125, "    -42.13"},
        {2.0 / 3.0, "      0.67"},
        {QVariant(), "          "},
        {QString(), "          "},
        {QStringLiteral("n.a."), "      n.a."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell.toString().toStdString());
        ReportSheet sheet;
        for (int column = 6; column <= 9; ++column) {
            if (c.cell.metaType().id() == QMetaType::Double)
                sheet.setNumber(5, column, c.cell.toDouble());
            else if (c.cell.isValid())
                sheet.setText(5, column, c.cell.toString());
        }
        sheet.setText(5, kSalaryStatementPrint.markerColumn, QStringLiteral("n"));
        const QStringList lines = linesOf(makePrintFile(sheet, kSalaryStatementPrint));
        const QString body = printed(lines[6]);
        // Columns 1 to 5 take 4+15+20+10+12 characters and five blanks.
        const int first = 4 + 15 + 20 + 10 + 12 + 5;
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(body.mid(first + column * 11, 10), QString::fromLatin1(c.expected)) << "column " << column + 6;
    }
}

// A number wider than its column is printed whole, the rest of the line
// pushed along: a name is cut, a serial number or an amount never.
TEST_F(PrintFileTest, NumbersAreNeverCut)
{
    ReportSheet sheet;
    sheet.setText(5, 1, QStringLiteral("1000"));
    sheet.setText(5, 2, QStringLiteral("9404701028"));
    sheet.setText(5, 3, QStringLiteral("Chandrasekharan Pillai"));
    sheet.setNumber(5, 7, 123456.78);
    sheet.setText(5, kBankSummaryPrint.markerColumn, QStringLiteral("n"));
    const QStringList lines = linesOf(makePrintFile(sheet, kBankSummaryPrint));
    EXPECT_EQ(printed(lines[6]), QStringLiteral("1000 9404701028  Chandrasekharan                                      123456.78"));
}

// The sheet's own number format does not matter to a money column, and a
// number in a text column prints as the sheet shows it.
TEST_F(PrintFileTest, NumbersInTextColumns)
{
    ReportSheet sheet;
    sheet.setNumber(5, 1, 7);
    sheet.setNumber(5, 7, 250);
    SheetStyle grouped;
    grouped.numberFormat = QStringLiteral("#,##0.00");
    sheet.setStyle(5, 7, grouped);
    sheet.setNumber(5, 6, 1250);
    sheet.setText(5, kBankSummaryPrint.markerColumn, QStringLiteral("n"));
    const QString body = printed(linesOf(makePrintFile(sheet, kBankSummaryPrint))[6]);
    EXPECT_EQ(body.left(4), QStringLiteral("7   "));
    EXPECT_EQ(body.right(21), QStringLiteral("        1250   250.00"));
}

TEST_F(PrintFileTest, CharactersOutsideTheCodePage)
{
    ReportSheet sheet;
    sheet.setText(1, 1, QStringLiteral("Zoë Café"));
    // A rupee sign, a character beyond 16 bits and one of the unassigned
    // 0x80-0x9F (a dash, once read with the wrong code page): one '?' each.
    sheet.setText(5, 3, QString::fromUtf8("\u20b9 M\u00fcller \U0001F4DE\u0096"));
    sheet.setText(5, 4, QStringLiteral("two\nlines"));
    sheet.setText(5, kBankSummaryPrint.markerColumn, QStringLiteral("n"));
    const QByteArray bytes = makePrintFile(sheet, kBankSummaryPrint);
    EXPECT_TRUE(bytes.startsWith("\\E\\DZo\xeb" " Caf\xe9 "));
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), kPrintPageLines + 1);
    const QByteArray body = lines[6];
    EXPECT_EQ(body.size(), 2 + 77 + 2 + 1) << body.toStdString();  // controls, fields, controls, CR
    EXPECT_EQ(body.mid(2 + 3 + 1 + 11 + 1, 15), QByteArray("? M\xfcller ??    "));
    EXPECT_EQ(body.mid(2 + 3 + 1 + 11 + 1 + 15 + 1, 10), QByteArray("two lines "));
}

TEST_F(PrintFileTest, PrintWritesTheFileAndStartsTheSpooler)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    scripted().appFolder = folder.path();
    const QString path = folder.filePath(QStringLiteral("rpt.prn"));
    {
        // What an earlier, longer print left.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(100000, 'x'));
    }
    ReportSheet sheet;
    fill(sheet, bankStatement(), 3);

    EXPECT_TRUE(printStatement(sheet, kBankSummaryPrint));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sameFile(makePrintFile(sheet, kBankSummaryPrint), file.readAll()));
    ASSERT_EQ(scripted().started.size(), 1u);
    const StartedProgram& spooler = scripted().started.front();
    EXPECT_EQ(spooler.program, folder.filePath(QStringLiteral("rozazuzeduz")));
    EXPECT_EQ(spooler.arguments, QStringList{QDir::toNativeSeparators(path)});
    EXPECT_EQ(spooler.workingFolder, folder.path());
    EXPECT_TRUE(scripted().messages.empty()) << scripted().messages.front().text.toStdString();
}

TEST_F(PrintFileTest, NothingPrintedShowsTheMessage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        QFile plain(folder.filePath(QStringLiteral("plain file")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("taken/rpt.prn")));
    // A file that opens but takes no bytes.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("full")));
    const bool diskFull = QFile::link(QStringLiteral("/dev/full"), folder.filePath(QStringLiteral("full/rpt.prn")));

    enum class Failure { MissingFolder, FolderIsAFile, FileIsAFolder, DiskFull, SpoolerNotStarted };
    const struct {
        Failure failure;
        const char* appFolder;
        int startAttempts;
    } cases[] = {
        {Failure::MissingFolder, "no such folder", 0},
        {Failure::FolderIsAFile, "plain file", 0},
        {Failure::FileIsAFolder, "taken", 0},
        {Failure::DiskFull, "full", 0},
        {Failure::SpoolerNotStarted, "", 1},
    };
    ReportSheet sheet;
    fill(sheet, salaryStatement(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        if (c.failure == Failure::DiskFull && !diskFull)
            continue;  // no /dev/full here
        scripted().reset();
        scripted().appFolder = folder.filePath(QString::fromLatin1(c.appFolder));
        scripted().startFails = c.failure == Failure::SpoolerNotStarted;

        EXPECT_FALSE(printStatement(sheet, kSalaryStatementPrint));

        EXPECT_EQ(scripted().started.size(), static_cast<size_t>(c.startAttempts));
        ASSERT_EQ(scripted().messages.size(), 1u);
        // The usual text, then why: the file or the print program named.
        const QString text = scripted().messages[0].text;
        EXPECT_TRUE(text.startsWith(kNotPrinted + QStringLiteral("\n\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.failure == Failure::SpoolerNotStarted ? QStringLiteral("rozazuzeduz could not be started")
                                                                          : QStringLiteral("rpt.prn could not be written")))
            << text.toStdString();
        EXPECT_EQ(scripted().messages[0].icon, MessageIcon::Information);
        EXPECT_EQ(scripted().messages[0].caption, programTitle());
    }
}
