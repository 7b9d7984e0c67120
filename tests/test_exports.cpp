// The exports of every screen: each one's save dialog (file type, default
// name, the folder it starts in and remembers), the desktop's own save dialog,
// and what the written workbooks hold, read back cell by cell.
#include "bills/bill_list.h"
#include "bills/missing_bills.h"
#include "core/export_file.h"
#include "core/platform.h"
#include "core/screens.h"
#include "core/settings.h"
#include "fixtures.h"
#include "reports/bank_summary.h"
#include "reports/cug_list.h"
#include "reports/salary_statement.h"
#include "reports/telephone_numbers_list.h"
#include "widgets/pick_list.h"
#include "widgets/report_sheet.h"
#include "widgets/sheet_export.h"
#include "widgets/sheet_styles.h"
#include "workbook_reader.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

const QString kCugProvider = QStringLiteral("PSPTVM0000002");

QString documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

void pick(QLineEdit* code, const QString& name)
{
    fx::onPickList([name](frmListView* popup) {
        QTest::keyClicks(popup->TxtSearch, name);
        QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
    });
    QTest::keyClick(code, Qt::Key_F1);
}

// A month, AIRLINK and Mobile chosen on a statement or the missing bills.
template <typename S>
S* chosen(const QDate& month)
{
    S* screen = screens::show<S>();
    screen->DtFrom->setDate(month);
    pick(screen->TxProviderCode, QStringLiteral("AIR"));
    pick(screen->TxServiceTypeCode, QStringLiteral("Mob"));
    return screen;
}

// One export as the clerk starts it: the screen opened and filled (once),
// then its button.
struct ExportCase {
    const char* name;
    std::function<void()> start;
    QString defaultName;
    QString filter;
    QString extension;
};

template <typename S>
S* statementShown()
{
    S* screen = screens::find<S>();
    if (screen)
        return screen;
    screen = chosen<S>(QDate(2026, 5, 1));
    QTest::mouseClick(screen->CmShow, Qt::LeftButton);
    EXPECT_TRUE(fx::waitForFill());
    return screen;
}

frmCUGBSNL* cugListed()
{
    frmCUGBSNL* screen = screens::find<frmCUGBSNL>();
    if (screen)
        return screen;
    screen = screens::show<frmCUGBSNL>();
    QTest::keyClick(screen->txtSearch, Qt::Key_Return);
    return screen;
}

const QString kWorkbook = QStringLiteral("Excel Workbook (*.xlsx) | *.xlsx");

std::vector<ExportCase> everyExport()
{
    return {
        {"numbers list",
         [] {
             auto* list = screens::show<frmTelephoneNumbersList>();
             EXPECT_TRUE(fx::waitForFill());
             QTest::keyClick(list, Qt::Key_F11);
         },
         QStringLiteral("Telephone Numbers.xlsx"), kWorkbook, QStringLiteral("xlsx")},
        {"bill list", [] { QTest::keyClick(screens::show<frmTelephoneExpenseList>(), Qt::Key_F11); },
         QStringLiteral("Telephone Expense List.xlsx"), kWorkbook, QStringLiteral("xlsx")},
        {"missing bills",
         [] {
             auto* screen = screens::find<frmrptMissingBills>();
             if (!screen)
                 screen = chosen<frmrptMissingBills>(QDate(2026, 6, 1));
             QTest::mouseClick(screen->CmExcel, Qt::LeftButton);
         },
         QStringLiteral("Missing Telephone Bills TVM Jun-2026.xlsx"), kWorkbook, QStringLiteral("xlsx")},
        {"salary statement", [] { QTest::mouseClick(statementShown<frmrptTelSalStatementfrm>()->CmExport, Qt::LeftButton); },
         QStringLiteral("Telephone - Salary Statement TVM May-2026.xlsx"), kWorkbook, QStringLiteral("xlsx")},
        {"bank statement", [] { QTest::mouseClick(statementShown<frmrptTelBankSummary>()->CmExport, Qt::LeftButton); },
         QStringLiteral("Telephone - Bank Statement TVM May-2026.xlsx"), kWorkbook, QStringLiteral("xlsx")},
        {"CUG workbook", [] { QTest::mouseClick(cugListed()->cmdExcel, Qt::LeftButton); },
         QStringLiteral("CUG List.xlsx"), kWorkbook, QStringLiteral("xlsx")},
        {"CUG Blackberry workbook", [] { QTest::mouseClick(cugListed()->CmBlackberry, Qt::LeftButton); },
         QStringLiteral("CUG Contacts Blackberry.xlsx"), kWorkbook, QStringLiteral("xlsx")},
        {"CUG Nokia text", [] { QTest::mouseClick(cugListed()->cmdNotepad, Qt::LeftButton); },
         QStringLiteral("CUG Contacts Nokia PC Suite.txt"), QStringLiteral("Text Files (*.txt) | *.txt"),
         QStringLiteral("txt")},
        {"CUG vCards", [] { QTest::mouseClick(cugListed()->cmdVCard, Qt::LeftButton); },
         QStringLiteral("CUG Contacts.vcf"), QStringLiteral("vCard Files (*.vcf) | *.vcf"), QStringLiteral("vcf")},
    };
}

}  // namespace

// A number of AIRLINK with May's bill and one of the closed user group's
// provider, both of Meera Nair.
class ExportsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        fx::standardSetup();
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
        fx::addProvider(kCugProvider, QStringLiteral("STATE TELECOM"));
        fx::addServiceType(QStringLiteral("PSR1"), QStringLiteral("Mobile"));
        fx::addDepartment(QStringLiteral("QZ"), QStringLiteral("D1"), QStringLiteral("Accounts"));
        fx::addDesignation(QStringLiteral("QZ"), QStringLiteral("G1"), QStringLiteral("Officer"));
        fx::addEmployee({.slno = QStringLiteral("1"), .name = QStringLiteral("Meera Nair"), .code = 12});
        fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("0471 2300100"),
                       .subscriber = QStringLiteral("1")});
        fx::exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET tel_ac_code='007001' WHERE tel_slno='TL01'"));
        fx::addNumber({.slno = QStringLiteral("CUG01"), .telNo = QStringLiteral("9400000001"), .provider = kCugProvider,
                       .subscriber = QStringLiteral("1")});
        fx::addBillHeader(QStringLiteral("TB01"), QStringLiteral("PSP1"), QDate(2026, 5, 1));
        fx::exec(QStringLiteral("INSERT INTO %1.acc_tel_exp_trans (unit_code, comp_code, trans_bill_no, trans_tel_no, "
                                "trans_sub_code, trans_bill_code, trans_bill_amt, trans_cug, trans_deduct_amt, trans_slno) "
                                "VALUES ('TVM','QZ','TB01','0471 2300100','1','880004',1250.40,199,551.40,1)")
                     .arg(fx::kYearDb));
        fx::exec(QStringLiteral("UPDATE %1.acc_tel_exp SET tel_bill_amt=1250.40").arg(fx::kYearDb));
        fx::enterSession(1, QStringLiteral("admin"));
    }

    QTemporaryDir dir;
};

// Every export proposes a name of its own with its extension under its file
// type, starts in the documents folder and then in the folder that export
// last went to, whatever the others did; a name typed without the extension
// gets it, and the status bar says where the file went.
TEST_F(ExportsTest, EveryExportHasItsOwnNameTypeAndFolder)
{
    const std::vector<ExportCase> cases = everyExport();
    QSet<QString> names;
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        names << c.defaultName;
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString typed = QDir(folder).filePath(QStringLiteral("export"));
        const QString written = typed + QLatin1Char('.') + c.extension;

        ui().reset();
        ui().saveFileNames = {typed};
        QSignalSpy announced(&screenNews(), &ScreenNews::announced);
        c.start();
        ASSERT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
        ASSERT_EQ(ui().saveDialogs.size(), 1u);
        EXPECT_EQ(ui().saveDialogs[0].folder, documents());
        EXPECT_EQ(ui().saveDialogs[0].defaultName, c.defaultName);
        EXPECT_EQ(ui().saveDialogs[0].filter, c.filter);
        EXPECT_TRUE(QFileInfo(written).size() > 0);
        EXPECT_FALSE(QFileInfo::exists(typed));
        ASSERT_EQ(announced.count(), 1);
        EXPECT_EQ(announced.at(0).at(0).toString(), QStringLiteral("Exported to ") + QDir::toNativeSeparators(written));

        // The next time it starts where this one went; cancelled, nothing is said.
        ui().reset();
        ui().saveFileNames = {QString()};
        c.start();
        ASSERT_EQ(ui().saveDialogs.size(), 1u);
        EXPECT_EQ(ui().saveDialogs[0].folder, folder);
        EXPECT_TRUE(ui().messages.empty());
        EXPECT_EQ(announced.count(), 1);
    }
    EXPECT_EQ(names.size(), static_cast<qsizetype>(cases.size())) << "two exports propose the same name";
}

// The folder is kept in the settings; once it is gone the dialog starts in
// the documents folder again.
TEST_F(ExportsTest, ARememberedFolderThatIsGoneGivesTheDocumentsFolderAgain)
{
    const QString folder = dir.filePath(QStringLiteral("later removed"));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto* screen = screens::show<frmTelephoneNumbersList>();
    ASSERT_TRUE(fx::waitForFill());
    ui().saveFileNames = {QDir(folder).filePath(QStringLiteral("numbers.xlsx"))};
    QTest::keyClick(screen, Qt::Key_F11);
    ASSERT_TRUE(ui().messages.empty());
    EXPECT_EQ(settings::value(QStringLiteral("ExportFolders"), QStringLiteral("TelephoneNumbers")), folder);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    ui().reset();
    ui().saveFileNames = {QString()};
    QTest::keyClick(screen, Qt::Key_F11);
    ASSERT_EQ(ui().saveDialogs.size(), 1u);
    EXPECT_EQ(ui().saveDialogs[0].folder, documents());
}

// ---------------------------------------------------------------- Workbook cells

namespace {
struct ExpectedCell {
    const char* reference;
    const char* type;  // "s", "n", "d"
    const char* value;
    const char* format = nullptr;  // checked when given
};

struct WorkbookCase {
    const char* name;
    std::function<void()> start;
    int columns;  // how far the sheet reaches: no marker column
    std::vector<ExpectedCell> cells;
};
}  // namespace

// Texts stay texts (numbers, codes and bill numbers included), amounts are
// numbers with two decimals, dates are dates with a date format, and the
// statements' row markers are not in the workbook.
TEST_F(ExportsTest, WorkbookCellsKeepTheirKinds)
{
    const WorkbookCase cases[] = {
        {"salary statement",
         [] { QTest::mouseClick(statementShown<frmrptTelSalStatementfrm>()->CmExport, Qt::LeftButton); },
         12,
         {{"A4", "s", "Sl No"},
          {"L4", "s", "Unit"},
          {"A5", "s", "1"},
          {"B5", "s", "0471 2300100"},
          {"D5", "s", "QZ12"},
          {"E5", "s", "007001"},
          {"F5", "n", "1250.4", "0.00"},
          {"G5", "n", "199", "0.00"},
          {"H5", "n", "551.4", "0.00"},
          {"I5", "n", "500", "0.00"},
          {"L5", "s", "TVM"},
          {"B7", "s", "Total"},
          {"F7", "n", "1250.4", "0.00"}}},
        {"bank statement",
         [] { QTest::mouseClick(statementShown<frmrptTelBankSummary>()->CmExport, Qt::LeftButton); },
         7,
         {{"G4", "s", "Amount"},
          {"B5", "s", "0471 2300100"},
          {"E5", "s", "007001"},
          {"F5", "s", "880004"},
          {"G5", "n", "1250.4", "0.00"},
          {"G7", "n", "1250.4", "0.00"}}},
        {"bill list", [] { QTest::keyClick(screens::show<frmTelephoneExpenseList>(), Qt::Key_F11); }, 5,
         {{"A2", "s", "TB01"}, {"C2", "d", "2026-05-01", "mmm-yyyy"}, {"D2", "n", "1250.4", "0.00"}}},
        {"CUG workbook", [] { QTest::mouseClick(cugListed()->cmdExcel, Qt::LeftButton); }, 5,
         {{"A3", "s", "9400000001"}, {"B3", "s", "Meera Nair"}}},
    };
    for (const WorkbookCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        ui().reset();
        ui().saveFileNames = {file};
        c.start();
        ASSERT_TRUE(ui().messages.empty()) << ui().messages[0].text.toStdString();
        const std::optional<WorkbookSheet> book = readWorkbookSheet(file);
        ASSERT_TRUE(book);
        EXPECT_EQ(book->columns, c.columns);
        EXPECT_TRUE(book->hiddenColumns.isEmpty()) << book->hiddenColumns.join(QLatin1Char(',')).toStdString();
        for (const ExpectedCell& e : c.cells) {
            SCOPED_TRACE(e.reference);
            const WorkbookCell cell = book->cell(QString::fromLatin1(e.reference));
            EXPECT_EQ(cell.type, QString::fromLatin1(e.type));
            EXPECT_EQ(cell.value, QString::fromUtf8(e.value));
            if (e.format)
                EXPECT_EQ(cell.format, QString::fromLatin1(e.format));
        }
        for (auto it = book->cells.cbegin(); it != book->cells.cend(); ++it)
            EXPECT_TRUE(it.value().value != QLatin1String("n") && it.value().value != QLatin1String("b"))
                << "a row marker in " << it.key().toStdString();
    }
}

// The sheet itself: a column kept out of the workbook moves the ones right of
// it to the left, with their widths; dates take the style's format, or
// "dd-mmm-yyyy", on the screen as in the file.
TEST(SheetWorkbook, ColumnsLeftOutAndCellKinds)
{
    QTemporaryDir dir;
    ReportSheet sheet;
    sheet.setLastColumn(5);
    sheet.setSheetColumnWidth(3, 0);
    sheet.setSheetColumnWidth(4, 5120);
    sheet.setColumnInWorkbook(3, false);
    SheetStyle amount = sheetstyles::body();
    amount.numberFormat = QStringLiteral("0.00");
    SheetStyle month = sheetstyles::body();
    month.numberFormat = QStringLiteral("mmm-yyyy");
    sheet.setText(1, 1, QStringLiteral("0471 2300100"));
    sheet.setNumber(1, 2, 12.5);
    sheet.setStyle(1, 2, amount);
    sheet.setText(1, 3, QStringLiteral("n"));
    sheet.setDate(1, 4, QDate(2026, 12, 8));
    sheet.setDate(1, 5, QDate(2026, 12, 8));
    sheet.setStyle(1, 5, month);
    sheet.setDate(2, 4, QDate());  // no date: an empty cell
    sheet.setText(2, 6, QStringLiteral("beyond the last column"));
    EXPECT_EQ(sheet.text(1, 4), QStringLiteral("08-Dec-2026"));
    EXPECT_EQ(sheet.text(1, 5), QStringLiteral("Dec-2026"));
    EXPECT_EQ(sheet.text(2, 4), QString());
    EXPECT_FALSE(sheet.columnInWorkbook(3));
    EXPECT_TRUE(sheet.columnInWorkbook(4));

    const QString file = dir.filePath(QStringLiteral("kinds.xlsx"));
    ASSERT_EQ(sheet.saveWorkbook(file), QString());
    const std::optional<WorkbookSheet> book = readWorkbookSheet(file);
    ASSERT_TRUE(book);
    const struct {
        const char* reference;
        const char* type;
        const char* value;
        const char* format;
    } cells[] = {{"A1", "s", "0471 2300100", "General"},
                 {"B1", "n", "12.5", "0.00"},
                 {"C1", "d", "2026-12-08", "dd-mmm-yyyy"},
                 {"D1", "d", "2026-12-08", "mmm-yyyy"},
                 {"C2", "", "", ""},
                 {"E2", "s", "beyond the last column", "General"}};
    for (const auto& e : cells) {
        SCOPED_TRACE(e.reference);
        const WorkbookCell cell = book->cell(QString::fromLatin1(e.reference));
        EXPECT_EQ(cell.type, QString::fromLatin1(e.type));
        EXPECT_EQ(cell.value, QString::fromLatin1(e.value));
        EXPECT_EQ(cell.format, QString::fromLatin1(e.format));
    }
    EXPECT_EQ(book->columns, 5);
    EXPECT_TRUE(book->hiddenColumns.isEmpty());  // the hidden column 3 is the one left out
    for (auto it = book->cells.cbegin(); it != book->cells.cend(); ++it)
        EXPECT_NE(it.value().value, QStringLiteral("n")) << it.key().toStdString();

    // Written again with the column in, it is there, hidden.
    sheet.setColumnInWorkbook(3, true);
    ASSERT_EQ(sheet.saveWorkbook(file), QString());
    const std::optional<WorkbookSheet> whole = readWorkbookSheet(file);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->cell(QStringLiteral("C1")).value, QStringLiteral("n"));
    EXPECT_EQ(whole->cell(QStringLiteral("D1")).type, QStringLiteral("d"));
    EXPECT_EQ(whole->hiddenColumns, QStringList{QStringLiteral("C")});
}

// ---------------------------------------------------------------- The desktop's dialog

namespace {
// What the desktop's save dialog showed when it opened.
struct DialogSeen {
    QString folder;
    QStringList filters;
    QString suffix;
    QString name;
    bool confirmsOverwrite = false;
    bool saves = false;
    QString question;  // the dialog's own overwrite question, when it asked
};

// Answers the save dialog when it opens: the name typed and accepted (or the
// dialog cancelled for an empty name); an overwrite question answered with
// replace; after a question answered No the dialog is cancelled.
class DialogDriver : public QObject {
public:
    DialogDriver(QString typed, bool replace) : typed_(std::move(typed)), replace_(replace)
    {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
        started_.start();
    }

    DialogSeen seen;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (started_.elapsed() > 20000) {  // never leave the test waiting
            if (modal)
                QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.question = box->text();
            QAbstractButton* button = box->button(replace_ ? QMessageBox::Yes : QMessageBox::No);
            if (button)
                QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
            answered_ = true;
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || done_ == dialog)
            return;
        if (!opened_) {
            opened_ = true;
            seen.folder = dialog->directory().absolutePath();
            seen.filters = dialog->nameFilters();
            seen.suffix = dialog->defaultSuffix();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (edit)
                seen.name = edit->text();
            seen.confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            seen.saves = dialog->acceptMode() == QFileDialog::AcceptSave;
            if (typed_.isEmpty()) {
                done_ = dialog;
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                return;
            }
            // Typed over the name proposed, as the clerk does.
            if (edit)
                edit->setText(typed_);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return;
        }
        if (answered_ && !replace_) {
            // Still open after No: the clerk gives up.
            done_ = dialog;
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        }
    }

    QString typed_;
    bool replace_;
    QTimer timer_;
    QElapsedTimer started_;
    bool opened_ = false;
    bool answered_ = false;
    QPointer<QFileDialog> done_;
};
}  // namespace

// The real save dialog: it starts in the folder given with the default name
// and the workbook filter, adds the extension to a name typed without it,
// and asks itself before an existing file is chosen.
TEST(DesktopSaveDialog, StartsWhereToldAddsTheExtensionAndAsksBeforeReplacing)
{
    QTemporaryDir dir;
    {
        QFile old(dir.filePath(QStringLiteral("old.xlsx")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const std::unique_ptr<Platform> desktop = makeDesktopPlatform();
    const struct {
        const char* name;
        QString typed;
        bool replace;
        QString result;
        bool asked;
    } cases[] = {
        {"a new name without the extension", QStringLiteral("report"), false, dir.filePath(QStringLiteral("report.xlsx")),
         false},
        {"an existing file, not replaced", QStringLiteral("old"), false, QString(), true},
        {"an existing file, replaced", QStringLiteral("old"), true, dir.filePath(QStringLiteral("old.xlsx")), true},
        {"cancelled", QString(), false, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogDriver driver(c.typed, c.replace);
        const QString chosen = desktop->chooseSaveFileName(QStringLiteral("Save As"), dir.path(),
                                                           QStringLiteral("Telephone Numbers.xlsx"), kWorkbook);
        EXPECT_EQ(QFileInfo(chosen).absoluteFilePath(), c.result.isEmpty() ? QString() : QFileInfo(c.result).absoluteFilePath());
        EXPECT_EQ(chosen.isEmpty(), c.result.isEmpty());
        EXPECT_EQ(driver.seen.folder, QFileInfo(dir.path()).absoluteFilePath());
        EXPECT_EQ(driver.seen.filters, QStringList{QStringLiteral("Excel Workbook (*.xlsx)")});
        EXPECT_EQ(driver.seen.suffix, QStringLiteral("xlsx"));
        EXPECT_EQ(driver.seen.name, QStringLiteral("Telephone Numbers.xlsx"));
        EXPECT_TRUE(driver.seen.confirmsOverwrite);
        EXPECT_TRUE(driver.seen.saves);
        EXPECT_EQ(driver.seen.question.contains(QStringLiteral("already exists")), c.asked)
            << driver.seen.question.toStdString();
    }
    // The dialog only chose: the file is as it was.
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("old.xlsx"))).size(), 3);
}
