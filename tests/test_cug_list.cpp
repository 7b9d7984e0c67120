/*
 * Drives the closed-user-group member screen through its widgets and checks both the sheet it
 * fills and the files it writes. SetUp stores four employees, each with one number on the group's
 * provider, plus three numbers that must stay off the list. Each test opens the screen, types or
 * clicks, then reads the sheet back through listed(), which sorts the mobiles so that the query's
 * row order does not matter. Saved files go into a temporary folder whose paths are handed to the
 * recorded save dialog through ui().saveFileNames. Workbooks are read back with openpyxl; text and
 * vCard files are compared byte by byte.
 */
#include "fixtures.h"
#include "workbook_reader.h"
#include "reports/cug_list.h"
#include "widgets/report_sheet.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <vector>

namespace {

// The provider whose numbers make up the group: SetUp gives it the numbers of employees 1 to 4 and
// two more that differ from them by one field.
const QString kCugProvider = QStringLiteral("PSPTVM0000002");
// A name holding a comma, a semicolon, a backslash and non-Latin letters, so the vCard test sees
// each one escaped or kept as UTF-8.
const QString kJose = QStringLiteral("Nair, Jos\u00e9; \u03a9 \\ Jr");
// Long enough that its EMAIL line in a vCard passes 75 bytes and has to be folded.
const QString kLongMail = QStringLiteral("jose.nair.with.a.long.address.for.the.line.folding@cug-members.corvina.example");

// The mobiles from row 3 to the last used row, empty ones included, sorted.
QStringList listed(const frmCUGBSNL* screen)
{
    QStringList mobiles;
    // While only the title and headings are used, this loop does not run, so an empty list comes
    // back.
    for (int row = frmCUGBSNL::kFirstMemberRow; row <= screen->FBook->usedRows(); ++row)
        mobiles << screen->FBook->text(row, frmCUGBSNL::MobileColumn);
    // Because the result is sorted and compared with an unsorted mobiles() list, callers must pass
    // the expected members in ascending order.
    mobiles.sort();
    return mobiles;
}

// Turns member numbers into mobiles by appending each to a fixed prefix: {1, 4} gives 9400000001
// and 9400000004, in the order given.
QStringList mobiles(const std::vector<int>& members)
{
    QStringList out;
    for (int m : members)
        out << QStringLiteral("940000000%1").arg(m);
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes, which then differ from any non-empty
    // reference.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A workbook's first sheet read back by openpyxl: its rows of values and its
// column widths. A missing openpyxl fails the test, it does not skip it.
struct Workbook {
    QJsonArray rows;
    QJsonObject widths;
    // Both indexes are one-based. A cell outside the rows read back is undefined in the JSON, so
    // it comes back as an empty string.
    QString cell(int row, int column) const { return rows.at(row - 1).toArray().at(column - 1).toVariant().toString(); }
    // Keyed by column letter; a column with no stored width reads as 0.
    double width(const char* column) const { return widths.value(QLatin1String(column)).toDouble(); }
};

std::optional<Workbook> readWorkbook(const QString& path)
{
    // The script prints one JSON object: the active sheet's rows, with empty cells as empty
    // strings, and each column's width keyed by its letter. Without openpyxl it names the
    // interpreter on stderr and exits with code 3.
    static const char* reader = R"(import sys, json
try:
    import openpyxl
except ImportError as error:
    sys.stderr.write("%s: %s" % (sys.executable, error))
    sys.exit(3)
sheet = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps({"rows": [["" if v is None else v for v in row] for row in sheet.iter_rows(values_only=True)],
                  "widths": {k: d.width for k, d in sheet.column_dimensions.items()}}))
)";
    // If the run gives no object, for whatever reason, there is no workbook, and callers assert on
    // that.
    const std::optional<QJsonObject> root = runOpenpyxl(reader, path);
    if (!root)
        return std::nullopt;
    return Workbook{root->value(QLatin1String("rows")).toArray(), root->value(QLatin1String("widths")).toObject()};
}

}  // namespace

// Four members of the group's provider (9400000001..4) and three numbers of
// the same people that are not: another provider, private, disconnected.
class CugListTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Every file a test saves goes into this folder, and several tests check that it stays
        // empty.
        ASSERT_TRUE(dir.isValid());
        fx::standardSetup();
        fx::addProvider(kCugProvider, QStringLiteral("STATE TELECOM"));
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
        fx::addServiceType(QStringLiteral("PSR1"), QStringLiteral("Mobile"));
        fx::addDepartment(QStringLiteral("QZ"), QStringLiteral("D1"), QStringLiteral("Accounts"));
        fx::addDepartment(QStringLiteral("QZ"), QStringLiteral("D2"), QStringLiteral("Stores"));
        // D3 belongs to another company, so employee 4's department shows empty on the screen.
        fx::addDepartment(QStringLiteral("XY"), QStringLiteral("D3"), QStringLiteral("Other company's"));
        fx::addEmployee({.slno = QStringLiteral("1"), .name = QStringLiteral("Meera Nair")});
        fx::addEmployee({.slno = QStringLiteral("2"), .name = QStringLiteral("Anil O'Brien"), .dept = QStringLiteral("D2")});
        fx::addEmployee({.slno = QStringLiteral("3"), .name = QStringLiteral("Priya\\Das"), .unit = QStringLiteral("KCH")});
        // No department of the company, no unit.
        fx::addEmployee({.slno = QStringLiteral("4"), .name = kJose, .dept = QStringLiteral("D3"), .unit = QStringLiteral("ZZZ")});
        // Only employees 2 and 4 get an e-mail, so the files carry no address for member 1.
        fx::exec(QStringLiteral("UPDATE za0910.hr_employee SET emp_mail=? WHERE emp_slno='2'"),
                 {QStringLiteral("anil@corvina.example")});
        fx::exec(QStringLiteral("UPDATE za0910.hr_employee SET emp_mail=? WHERE emp_slno='4'"), {kLongMail});
        // CUG01 to CUG04 put mobile 940000000m on the group's provider for employee m.
        for (int m = 1; m <= 4; ++m)
            fx::addNumber({.slno = QStringLiteral("CUG0%1").arg(m), .telNo = mobiles({m}).front(), .provider = kCugProvider,
                           .subscriber = QString::number(m)});
        // Employee 1's second number is with another provider, so any search that finds employee 1
        // still lists only one mobile.
        fx::addNumber({.slno = QStringLiteral("CUG05"), .telNo = QStringLiteral("9400000005"),
                       .provider = QStringLiteral("PSP1"), .subscriber = QStringLiteral("1")});
        // Numbers 5 to 7 never appear in any expected list. This one differs from a listed number
        // only by its flag.
        fx::addNumber({.slno = QStringLiteral("CUG06"), .telNo = QStringLiteral("9400000006"), .provider = kCugProvider,
                       .subscriber = QStringLiteral("2"), .flag = 1});
        // Status 1 and a cancel date are the only differences from employee 3's listed number.
        fx::addNumber({.slno = QStringLiteral("CUG07"), .telNo = QStringLiteral("9400000007"), .provider = kCugProvider,
                       .subscriber = QStringLiteral("3"), .status = 1, .cancelDate = QDate(2026, 5, 1)});
        fx::enterSession(1, QStringLiteral("admin"));
    }

    frmCUGBSNL* open() { return screens::show<frmCUGBSNL>(); }

    // Types the search text key by key and presses Enter.
    static void search(frmCUGBSNL* screen, const QString& text)
    {
        // Clearing first makes the search text exactly what is typed. With no text typed, Enter
        // lists every member.
        screen->txtSearch->clear();
        QTest::keyClicks(screen->txtSearch, text);
        QTest::keyClick(screen->txtSearch, Qt::Key_Return);
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // The folder a save dialog is expected to open in before anything has been saved.
    static QString documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

    QTemporaryDir dir;
};

TEST_F(CugListTest, EnterListsThePublicNumbersInUseOfTheGroupsProvider)
{
    frmCUGBSNL* screen = open();
    ReportSheet* sheet = screen->FBook;
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("CUG List - Vodafone"));
    EXPECT_EQ(sheet->usedRows(), 2);  // title and headings, no members yet
    EXPECT_EQ(sheet->text(1, 1), QStringLiteral("CUG List - Vodafone"));
    EXPECT_TRUE(sheet->style(1, 1).bold);
    EXPECT_EQ(sheet->text(2, 5), QStringLiteral("e-mail"));
    EXPECT_TRUE(sheet->style(2, 5).borders);
    EXPECT_EQ(sheet->style(2, 5).fill, QColor(0xC0, 0xC0, 0xC0));

    // Enter with an empty box lists all four group members and none of numbers 5 to 7.
    search(screen, QString());
    EXPECT_EQ(listed(screen), mobiles({1, 2, 3, 4}));
    EXPECT_EQ(sheet->lastColumn(), 5);
    // Rows 3 to 6 hold the members in the query's order, so each row is identified by its mobile.
    // Only members 2 and 4 are checked cell by cell.
    for (int row = 3; row <= 6; ++row) {
        const QString mobile = sheet->text(row, 1);
        SCOPED_TRACE(mobile.toStdString());
        EXPECT_FALSE(sheet->style(row, 1).bold);
        EXPECT_EQ(sheet->style(row, 1).fontName, QStringLiteral("ARIAL"));
        const QStringList shown{sheet->text(row, 2), sheet->text(row, 3), sheet->text(row, 4), sheet->text(row, 5)};
        if (mobile == mobiles({2}).front()) {
            // Member 2's department and unit are shown by their names, not their codes.
            EXPECT_EQ(shown, (QStringList{"Anil O'Brien", "Stores", "Thiruvananthapuram", "anil@corvina.example"}));
        } else if (mobile == mobiles({4}).front()) {
            // Another company's department and no unit show empty.
            EXPECT_EQ(shown, (QStringList{kJose, "", "", kLongMail}));
        }
    }
}

// One search case: a name for the test, the text typed, and the expected members in ascending
// order.
struct SearchCase {
    const char* name;
    const char* text;
    std::vector<int> members;
};

// Lets googletest print a case by its name and text in failure messages.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name << " \"" << c.text << '"'; }

class CugListSearch : public CugListTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(CugListSearch, FindsTheTextInNumberNameDepartmentOrUnit)
{
    frmCUGBSNL* screen = open();
    search(screen, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(listed(screen), mobiles(GetParam().members));
}

// Each case types its text and presses Enter. 0004 matches only mobile 9400000004. Employee 1's
// name lists one mobile even though the employee has a second number with another provider.
// Lower-case text finds a name written in any case. A department or unit is found by its name. The
// quote, the backslash, _ and % are searched as plain characters: _ and % match no one, and a
// backslash matches only the two names that contain one.
INSTANTIATE_TEST_SUITE_P(
    CugList, CugListSearch,
    ::testing::Values(SearchCase{"Number", "0004", {4}}, SearchCase{"NameOnlyOfTheGroup", "Meera", {1}},
                      SearchCase{"NamesAnyCase", "nair", {1, 4}}, SearchCase{"Department", "Stores", {2}},
                      SearchCase{"Unit", "Kochi", {3}}, SearchCase{"Quote", "O'Brien", {2}},
                      SearchCase{"Backslash", "\\", {3, 4}}, SearchCase{"Underscore", "_", {}},
                      SearchCase{"Percent", "%", {}},
                      SearchCase{"NotThere", "zz", {}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// The list follows the search as it is typed, as the numbers list does;
// emptied, it shows every member again.
TEST_F(CugListTest, TheListFollowsTheSearchAsItIsTyped)
{
    frmCUGBSNL* screen = open();
    // The window must be active for typed keys to reach the search box.
    ASSERT_TRUE(fx::activate(screen->window()));
    QTest::qWait(20);  // the box selects its text as the focus arrives
    QTest::keyClicks(screen->txtSearch, QStringLiteral("Nair"));
    // Each keystroke's update runs when queued events are processed, so after the four letters the
    // list holds members 1 and 4.
    QCoreApplication::processEvents();
    EXPECT_EQ(listed(screen), mobiles({1, 4}));
    EXPECT_EQ(screen->FBook->text(2, 1), QStringLiteral("Mobile"));
    // One more letter leaves a text that no member matches.
    QTest::keyClicks(screen->txtSearch, QStringLiteral("x"));
    QCoreApplication::processEvents();
    EXPECT_EQ(listed(screen), QStringList());
    // Backspace returns to the four-letter text, and both members come back.
    QTest::keyClick(screen->txtSearch, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(listed(screen), mobiles({1, 4}));
    QTest::keyClick(screen->txtSearch, Qt::Key_Return);  // Enter again: the same list, not twice
    QCoreApplication::processEvents();
    EXPECT_EQ(listed(screen), mobiles({1, 4}));
    // Emptying the box from code refreshes the list as typing does, showing all four members.
    screen->txtSearch->clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(listed(screen), mobiles({1, 2, 3, 4}));

    // View All after a longer list: the list of the text, nothing left of the longer one.
    screen->txtSearch->setText(QStringLiteral("Stores"));
    // View All lists the box's text, so only member 2 remains. Rows 4 to 6 of the longer list must
    // be cleared too, since listed() reads up to the last used row.
    QTest::mouseClick(screen->cmdLoad, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(listed(screen), mobiles({2}));
    EXPECT_EQ(screen->FBook->text(1, 1), QStringLiteral("CUG List - Vodafone"));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(CugListTest, F5ViewsAllAndF9Closes)
{
    frmCUGBSNL* screen = open();
    // F5 in the search box loads every member.
    QTest::keyClick(screen->txtSearch, Qt::Key_F5);
    EXPECT_EQ(listed(screen), mobiles({1, 2, 3, 4}));
    QTest::keyClick(screen->txtSearch, Qt::Key_F9);
    // F9 closes the screen through a deferred delete, which has to run before screens::find stops
    // finding it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmCUGBSNL>(), nullptr);
}

TEST_F(CugListTest, NokiaContactsFileMatchesTheReference)
{
    frmCUGBSNL* screen = open();
    search(screen, QStringLiteral("Nair"));
    const QString file = path(QStringLiteral("Vodafone.txt"));
    {
        QFile longer(file);  // an older, longer file chosen in the dialog (which asked) is replaced
        ASSERT_TRUE(longer.open(QIODevice::WriteOnly));
        // Two thousand bytes is longer than the expected output, so a file that was overwritten
        // without being truncated would keep a tail of x and differ from the reference.
        longer.write(QByteArray(2000, 'x'));
    }
    // The next save dialog answers with this path.
    ui().saveFileNames = {file};
    QTest::mouseClick(screen->cmdNotepad, Qt::LeftButton);
    ASSERT_EQ(ui().saveDialogs.size(), 1u);
    EXPECT_EQ(ui().saveDialogs[0].defaultName, QStringLiteral("CUG Contacts Nokia PC Suite.txt"));
    EXPECT_EQ(ui().saveDialogs[0].filter, QStringLiteral("Text Files (*.txt) | *.txt"));
    EXPECT_EQ(ui().saveDialogs[0].folder, documents());
    // Members 1 and 4, written as the contacts text file, are compared byte for byte with the
    // stored reference.
    EXPECT_EQ(fileBytes(file), fileBytes(QStringLiteral(CORVINA_SOURCE_DIR "/tests/data/cug_contacts.txt")));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(CugListTest, ContactFilesNeedMembersAndAFileThatCanBeWritten)
{
    frmCUGBSNL* screen = open();
    // Both contact buttons follow the same rules, so each one runs the three steps below after the
    // recorded dialogs and messages are reset.
    for (QPushButton* button : {screen->cmdNotepad, screen->cmdVCard}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ui().reset();
        // This text matches no member, so the button returns before asking for a file.
        search(screen, QStringLiteral("nobody"));
        QTest::mouseClick(button, Qt::LeftButton);  // no dialog without members
        EXPECT_TRUE(ui().saveDialogs.empty());

        search(screen, QString());
        // An empty answer stands for a cancelled dialog: nothing is written and no message is
        // shown.
        ui().saveFileNames = {QString()};  // cancelled
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(ui().saveDialogs.size(), 1u);
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
        EXPECT_TRUE(ui().messages.empty());

        // A path inside a folder that does not exist cannot be opened for writing. The critical
        // message must name it with native separators, and no file may be left behind.
        const QString unwritable = path(QStringLiteral("no such folder/Vodafone"));
        ui().saveFileNames = {unwritable};
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].icon, MessageIcon::Critical);
        EXPECT_TRUE(ui().messages[0].text.contains(QDir::toNativeSeparators(unwritable)))
            << ui().messages[0].text.toStdString();
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
}

TEST_F(CugListTest, BlackberryWorkbookThenTheMemberListAgain)
{
    frmCUGBSNL* screen = open();
    search(screen, QStringLiteral("Nair"));
    // Saved first, then cancelled; the folder check below depends on this order.
    for (const QString& name : {QStringLiteral("contacts.xlsx"), QString()}) {
        SCOPED_TRACE(name.isEmpty() ? "cancelled" : "saved");
        ui().reset();
        const QString file = name.isEmpty() ? QString() : path(name);
        ui().saveFileNames = {file};
        QTest::mouseClick(screen->CmBlackberry, Qt::LeftButton);
        // Each pass clicks once, so exactly one dialog is recorded.
        ASSERT_EQ(ui().saveDialogs.size(), 1u);
        EXPECT_EQ(ui().saveDialogs[0].defaultName, QStringLiteral("CUG Contacts Blackberry.xlsx"));
        // The documents folder first, then the folder the workbook went to.
        EXPECT_EQ(ui().saveDialogs[0].folder, name.isEmpty() ? dir.path() : documents());
        EXPECT_TRUE(ui().messages.empty());
        // The members of the search text are back on the screen.
        EXPECT_EQ(screen->FBook->lastColumn(), 5);
        EXPECT_EQ(screen->FBook->text(2, 1), QStringLiteral("Mobile"));
        // The title runs over the five columns; the headings do not.
        EXPECT_EQ(screen->FBook->columnSpan(0, 0), 5);
        EXPECT_EQ(screen->FBook->columnSpan(1, 0), 1);
        EXPECT_EQ(listed(screen), mobiles({1, 4}));
        // A cancelled save writes nothing to read back.
        if (file.isEmpty())
            continue;

        const std::optional<Workbook> book = readWorkbook(file);
        ASSERT_TRUE(book);
        // One heading row plus the two members found by the search.
        ASSERT_EQ(book->rows.size(), 3);
        EXPECT_EQ(book->rows[0].toArray(),
                  QJsonArray({"Name", "Business Phone", "E-mail Address", "Company"}));
        // The member rows can come in either order. If row 2's phone is member 4's, member 4 is
        // row 2 and member 1 is row 3; otherwise it is the reverse. rows[5 - jose - 1] is then the
        // other zero-based row: jose 3 gives rows[1].
        const int jose = book->cell(2, 2) == mobiles({4}).front() ? 2 : 3;
        EXPECT_EQ(book->rows[jose - 1].toArray(),
                  QJsonArray({kJose + QStringLiteral(", , ZZZ"), mobiles({4}).front(), kLongMail, "Vodafone@Corvina"}));
        EXPECT_EQ(book->rows[5 - jose - 1].toArray(),
                  QJsonArray({"Meera Nair, Accounts, TVM", mobiles({1}).front(), "", "Vodafone@Corvina"}));
        // Column A is the widest. The phone and company columns share one width, which is wider
        // than the e-mail column.
        EXPECT_GT(book->width("A"), book->width("B"));
        EXPECT_GT(book->width("B"), book->width("C"));
        EXPECT_EQ(book->width("D"), book->width("B"));
    }

    // Excel saves the member sheet as it stands.
    ui().reset();
    const QString members = path(QStringLiteral("members.xlsx"));
    ui().saveFileNames = {members};
    // The sheet-export button saves the member sheet itself: title, headings and the two members.
    QTest::mouseClick(screen->cmdExcel, Qt::LeftButton);
    const std::optional<Workbook> book = readWorkbook(members);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->rows.size(), 4);
    EXPECT_EQ(book->cell(1, 1), QStringLiteral("CUG List - Vodafone"));
    EXPECT_EQ(book->cell(2, 4), QStringLiteral("Unit"));
    // The member rows keep the order they have on the screen.
    EXPECT_EQ(QStringList({book->cell(3, 1), book->cell(4, 1)}), QStringList({screen->FBook->text(3, 1), screen->FBook->text(4, 1)}));
    EXPECT_EQ(book->cell(4, 2), screen->FBook->text(4, 2));
}

TEST_F(CugListTest, VCardsEscapeTheirValuesAndFoldLongLines)
{
    frmCUGBSNL* screen = open();
    search(screen, QStringLiteral("Nair"));
    const QString file = path(QStringLiteral("Vodafone.vcf"));
    ui().saveFileNames = {file};
    QTest::mouseClick(screen->cmdVCard, Qt::LeftButton);
    ASSERT_EQ(ui().saveDialogs.size(), 1u);
    EXPECT_EQ(ui().saveDialogs[0].defaultName, QStringLiteral("CUG Contacts.vcf"));
    EXPECT_EQ(ui().saveDialogs[0].filter, QStringLiteral("vCard Files (*.vcf) | *.vcf"));
    EXPECT_EQ(ui().saveDialogs[0].folder, documents());

    const QByteArray bytes = fileBytes(file);
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // Dropping the final CRLF and splitting on LF gives the physical lines, and every one except
    // the last must still end with CR.
    const QList<QByteArray> physical = bytes.chopped(2).split('\n');
    for (const QByteArray& line : physical) {
        EXPECT_TRUE(line.endsWith('\r') || &line == &physical.back()) << line.toStdString();
        // Each physical line, CR aside, is at most 75 bytes. Bytes are counted because the lines
        // are raw UTF-8.
        EXPECT_LE(line.chopped(line.endsWith('\r') ? 1 : 0).size(), 75) << line.toStdString();
    }
    EXPECT_TRUE(bytes.contains("\r\n ")) << "the long e-mail line is folded";
    QByteArray unfolded = bytes;
    // Folding breaks a line with CRLF followed by a space, so deleting that sequence rebuilds the
    // logical lines.
    unfolded.replace("\r\n ", "");
    const QStringList lines = QString::fromUtf8(unfolded).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // In values, a comma, a semicolon and a backslash each get a backslash in front; é and Ω stay
    // as they are.
    const QString escaped = QStringLiteral("Nair\\, Jos\u00e9\\; \u03a9 \\\\ Jr");
    // N: the last word as the family name, the words before it the given names.
    const QStringList meera{"BEGIN:VCARD", "VERSION:3.0", "FN:Meera Nair", "N:Nair;Meera;;;", "ORG:Vodafone@Corvina",
                            "TEL;TYPE=CELL:9400000001", "END:VCARD"};
    // Everything before the last word, escaped the same way as FN.
    const QString joseGiven = QStringLiteral("Nair\\, Jos\u00e9\\; \u03a9 \\\\");
    // Member 4 also gets an EMAIL line; member 1, who has no mail, gets none.
    const QStringList jose{"BEGIN:VCARD", "VERSION:3.0", "FN:" + escaped, "N:Jr;" + joseGiven + ";;;",
                           "ORG:Vodafone@Corvina", "TEL;TYPE=CELL:9400000004", "EMAIL;TYPE=INTERNET:" + kLongMail,
                           "END:VCARD"};
    // The two cards may come in either order.
    EXPECT_TRUE(lines == meera + jose || lines == jose + meera) << lines.join(QStringLiteral(" | ")).toStdString();
}

// The N property of the vCards: the family name is the name's last word, the
// given names the words before it; FN keeps the whole name.
struct StructuredNameCase {
    const char* name;
    const char* stored;  // the employee's name as stored
    const char* n;       // N:...
    const char* fn;      // FN:...
};

void PrintTo(const StructuredNameCase& c, std::ostream* os) { *os << c.name; }

class CugStructuredNames : public CugListTest, public ::testing::WithParamInterface<StructuredNameCase> {};

TEST_P(CugStructuredNames, TheLastWordIsTheFamilyName)
{
    const StructuredNameCase& c = GetParam();
    // Renames employee 1 before the screen opens, so the vCard is built from the name this case
    // stores.
    fx::exec(QStringLiteral("UPDATE za0910.hr_employee SET emp_name=? WHERE emp_slno='1'"), {QString::fromUtf8(c.stored)});
    frmCUGBSNL* screen = open();
    // This text matches only mobile 9400000001.
    search(screen, QStringLiteral("0001"));
    ASSERT_EQ(listed(screen), mobiles({1}));
    const QString file = path(QStringLiteral("one.vcf"));
    ui().saveFileNames = {file};
    QTest::mouseClick(screen->cmdVCard, Qt::LeftButton);
    const QStringList lines = QString::fromUtf8(fileBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Exactly one N line and one FN line.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^N:"))), QStringList{QString::fromUtf8(c.n)});
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^FN:"))), QStringList{QString::fromUtf8(c.fn)});
    // The free function gives the same N value without its N: prefix, so it is checked separately
    // from the screen.
    EXPECT_EQ(vCardStructuredName(QString::fromUtf8(c.stored)), QString::fromUtf8(c.n).mid(2));
}

// ExtraBlanks shows that N trims the name and splits it on runs of blanks, while FN keeps the
// inner blanks. A tab splits words too. EscapedParts escapes the comma and semicolon inside the
// family and given names, since unescaped they would end fields. With no name, N has only its
// empty fields and FN falls back to the mobile.
INSTANTIATE_TEST_SUITE_P(
    CugList, CugStructuredNames,
    ::testing::Values(
        StructuredNameCase{"TwoWords", "Ravi Kumar", "N:Kumar;Ravi;;;", "FN:Ravi Kumar"},
        StructuredNameCase{"OneWord", "Ravi", "N:Ravi;;;;", "FN:Ravi"},
        StructuredNameCase{"SeveralWords", "Ravi Shankar Kumar Menon", "N:Menon;Ravi Shankar Kumar;;;",
                           "FN:Ravi Shankar Kumar Menon"},
        StructuredNameCase{"ExtraBlanks", "  Ravi   Kumar  ", "N:Kumar;Ravi;;;", "FN:Ravi   Kumar"},
        StructuredNameCase{"TabBetween", "Ravi\tKumar", "N:Kumar;Ravi;;;", "FN:Ravi\tKumar"},
        StructuredNameCase{"Initials", "K. P. Ravi", "N:Ravi;K. P.;;;", "FN:K. P. Ravi"},
        StructuredNameCase{"EscapedParts", "Anil O'Brien, Jr;", "N:Jr\\;;Anil O'Brien\\,;;;", "FN:Anil O'Brien\\, Jr\\;"},
        StructuredNameCase{"NoName", "", "N:;;;;", "FN:9400000001"}),
    [](const ::testing::TestParamInfo<StructuredNameCase>& info) { return std::string(info.param.name); });
