// Long lists load in slices while their screen takes keys: the first rows
// show at once, a new search gives up the fill that runs, Esc stops it, print
// and export wait for the whole list, and a fault on the way is said once.
#include "core/screens.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "masters/telephone_master.h"
#include "reports/salary_statement.h"
#include "reports/telephone_numbers_list.h"
#include "test_server.h"
#include "widgets/pick_list.h"
#include "widgets/report_sheet.h"
#include "widgets/sliced_fill.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

using List = frmTelephoneNumbersList;

QString phone(int n) { return QStringLiteral("94%1").arg(n, 8, 10, QLatin1Char('0')); }

// Numbers 9400000001 .. (serials TL000001 ..) in use: the odd ones issued to
// Meera Nair of Accounts, the even ones to Anil Kumar of Stores.
void addNumbers(int count)
{
    fx::exec(QStringLiteral("INSERT INTO corvina.acc_telnomaster (unit_code, comp_code, tel_slno, tel_no, "
                            "tel_provider_code, tel_service_code, tel_sub_code, tel_issue_date) SELECT 'TVM', 'QZ', "
                            "CONCAT('TL', LPAD(seq, 6, '0')), CONCAT('94', LPAD(seq, 8, '0')), 'PSP1', 'PSR1', "
                            "IF(seq % 2, '1', '2'), '2025-01-15' FROM corvina.seq_1_to_%1")
                 .arg(count));
}

// The id of a statement the server is running for the program whose text
// starts as given (and, when `without` is given, does not contain it); 0 when
// none came within five seconds.
long long runningQuery(const QString& start, const QString& without = {})
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        Recordset rs = fx::admin().query(
            QStringLiteral("SELECT id, info FROM information_schema.processlist WHERE user='root' AND info LIKE ?"),
            {start + QStringLiteral("%")});
        for (; !rs.eof(); rs.next())
            if (without.isEmpty() || !rs.text(1).contains(without))
                return rs.integer(0);
        QThread::msleep(1);
    }
    return 0;
}

// True once the server no longer runs the statement of that id (within five seconds).
bool queryGone(long long id)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        if (fx::count(QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist WHERE id=? AND info IS NOT NULL"),
                      {id})
            == 0)
            return true;
        QThread::msleep(1);
    }
    return false;
}

// Holds a table locked on a connection of its own, as another program's long
// change does: the lists' queries wait on the server meanwhile.
class TableLock {
public:
    explicit TableLock(const QString& table)
    {
        connection_.setLoginTimeout(10);
        connection_.open(QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=%1;%2;OPTION=3")
                             .arg(QString::number(fx::serverPort()), testAdminCredentials()));
        connection_.execute(QStringLiteral("LOCK TABLES ") + table + QStringLiteral(" WRITE"));
    }
    ~TableLock() { release(); }
    void release()
    {
        if (connection_.isOpen())
            connection_.execute(QStringLiteral("UNLOCK TABLES"));
        connection_.close();
    }

private:
    Connection connection_;
};

const QString kListQuery = QStringLiteral("Select tel_no,tel_slno");

// The phone numbers of the list, in the order shown.
QStringList phones(const List* list)
{
    QStringList shown;
    for (int row = 2; row <= list->lastRow; ++row)
        shown << list->FbEvent->text(row, List::PhoneColumn);
    return shown;
}

}  // namespace

class LoadingTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addProvider(QStringLiteral("PSP1"), QStringLiteral("AIRLINK"));
        fx::addServiceType(QStringLiteral("PSR1"), QStringLiteral("Mobile"));
        fx::addDepartment(QStringLiteral("QZ"), QStringLiteral("D1"), QStringLiteral("Accounts"));
        fx::addDepartment(QStringLiteral("QZ"), QStringLiteral("D2"), QStringLiteral("Stores"));
        fx::addDesignation(QStringLiteral("QZ"), QStringLiteral("G1"), QStringLiteral("Officer"));
        fx::addEmployee({.slno = QStringLiteral("1"), .name = QStringLiteral("Meera Nair")});
        fx::addEmployee({.slno = QStringLiteral("2"), .name = QStringLiteral("Anil Kumar"), .dept = QStringLiteral("D2")});
        fx::enterSession(1, QStringLiteral("admin"));
        QObject::connect(&screenNews(), &ScreenNews::announced, &screenNews(), [this](const QString& text) { announced << text; });
    }
    void TearDown() override
    {
        QObject::disconnect(&screenNews(), &ScreenNews::announced, nullptr, nullptr);
        ProgramTest::TearDown();
    }

    // Runs action once, in the window's thread, when the list's first rows are there.
    static void atFirstRows(SlicedFill* fill, std::function<void()> action)
    {
        auto once = std::make_shared<bool>(false);
        QObject::connect(fill, &SlicedFill::firstRows, fill, [once, action = std::move(action)] {
            if (!std::exchange(*once, true))
                action();
        });
    }

    QStringList announced;
};

TEST_F(LoadingTest, TheFirstScreenfulComesFirstAndEveryRowInItsOrder)
{
    constexpr int kNumbers = 3000;  // more than the first look and than a block
    addNumbers(kNumbers);
    List* list = screens::show<List>();
    int rowsAtFirst = -1;
    atFirstRows(list->loading(), [&] { rowsAtFirst = list->lastRow - 1; });
    ASSERT_TRUE(fx::waitForFill());
    EXPECT_GT(rowsAtFirst, 0);
    EXPECT_LT(rowsAtFirst, kNumbers);
    EXPECT_TRUE(list->loading()->complete());

    ASSERT_EQ(list->lastRow, kNumbers + 1);
    for (int n = 1; n <= kNumbers; ++n) {
        const int row = n + 1;
        ASSERT_EQ(list->FbEvent->text(row, List::SerialColumn), QString::number(n));
        ASSERT_EQ(list->FbEvent->text(row, List::PhoneColumn), phone(n));
        ASSERT_EQ(list->FbEvent->text(row, List::KeyColumn), QStringLiteral("TL%1").arg(n, 6, 10, QLatin1Char('0')));
        ASSERT_EQ(list->FbEvent->text(row, List::SubscriberColumn),
                  n % 2 ? QStringLiteral("Meera Nair") : QStringLiteral("Anil Kumar"));
        ASSERT_EQ(list->FbEvent->text(row, List::IssueDateColumn), QStringLiteral("15-Jan-2025"));
    }
    EXPECT_EQ(list->FbEvent->usedRows(), kNumbers + 1);
    EXPECT_TRUE(ui().messages.empty());
    // No busy pointer stays behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LoadingTest, ANumberOpensFromTheListWhileTheListLoads)
{
    fx::addSeries(QStringLiteral("corvina"), QStringLiteral("TL_QZ_TVM"), QStringLiteral("TL900000"));
    addNumbers(3000);
    List* list = screens::show<List>();
    bool loadingWhenOpened = false;
    atFirstRows(list->loading(), [&] {
        loadingWhenOpened = list->loading()->running();
        emit list->FbEvent->rowDoubleClicked(3);
    });
    ASSERT_TRUE(fx::waitForFill());
    EXPECT_TRUE(loadingWhenOpened);
    frmTelNoMaster* master = screens::find<frmTelNoMaster>();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->TxTelNo->text(), phone(2));
    EXPECT_EQ(list->lastRow, 3001);
    EXPECT_EQ(list->FbEvent->text(3001, List::PhoneColumn), phone(3000));
    EXPECT_TRUE(ui().messages.empty());
}

// ---------------------------------------------------------------- a new search

struct WhenCase {
    const char* name;
    bool queryWaits;  // the fill given up waits on the server; else it has shown its first rows
};

class LoadingWhen : public LoadingTest, public ::testing::WithParamInterface<WhenCase> {};

TEST_P(LoadingWhen, ANewSearchGivesUpTheRunningFillAndShowsOnlyItsOwnRows)
{
    addNumbers(2000);
    std::unique_ptr<TableLock> lock;
    if (GetParam().queryWaits)
        lock = std::make_unique<TableLock>(QStringLiteral("corvina.acc_telnomaster"));
    List* list = screens::show<List>();
    auto search = [list] {
        QTest::keyClicks(list->TxSearch, QStringLiteral("Stores"));
        QTest::keyClick(list->TxSearch, Qt::Key_Return);
    };
    if (lock) {
        const long long given = runningQuery(kListQuery);
        ASSERT_NE(given, 0);
        search();
        // The server stops the query given up, while the table is still locked.
        EXPECT_TRUE(queryGone(given));
        lock->release();
    } else {
        atFirstRows(list->loading(), search);
    }
    ASSERT_TRUE(fx::waitForFill());

    QStringList stores;
    for (int n = 2; n <= 2000; n += 2)
        stores << phone(n);
    EXPECT_EQ(phones(list), stores);
    for (int row = 2; row <= list->lastRow; ++row) {
        ASSERT_EQ(list->FbEvent->text(row, List::DepartmentColumn), QStringLiteral("Stores"));
        ASSERT_EQ(list->FbEvent->text(row, List::SerialColumn), QString::number(row - 1));
    }
    EXPECT_TRUE(list->loading()->complete());
    // The fill given up says nothing.
    EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().text.toStdString();
}

// ---------------------------------------------------------------- Esc

TEST_P(LoadingWhen, EscStopsTheFillAndTheScreenStaysOpen)
{
    addNumbers(2000);
    std::unique_ptr<TableLock> lock;
    if (GetParam().queryWaits)
        lock = std::make_unique<TableLock>(QStringLiteral("corvina.acc_telnomaster"));
    List* list = screens::show<List>();
    int rowsAtEsc = -1;
    auto esc = [&] {
        rowsAtEsc = list->lastRow - 1;
        QTest::keyClick(list->TxSearch, Qt::Key_Escape);
    };
    if (lock) {
        const long long stopped = runningQuery(kListQuery);
        ASSERT_NE(stopped, 0);
        // A fill that goes on past half a second says so and shows the busy pointer.
        QElapsedTimer waited;
        waited.start();
        while (!QApplication::overrideCursor() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        ASSERT_FALSE(announced.isEmpty());
        EXPECT_EQ(announced.back(), QStringLiteral("Loading the list: 0 rows so far. Esc stops it."));
        esc();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(queryGone(stopped));
        lock->release();
    } else {
        atFirstRows(list->loading(), esc);
    }
    ASSERT_TRUE(fx::waitForFill());
    ASSERT_GE(rowsAtEsc, 0);
    EXPECT_EQ(rowsAtEsc, lock ? 0 : list->lastRow - 1);
    EXPECT_LT(list->lastRow - 1, 2000);
    // No row comes after Esc, however long the test waits.
    QTest::qWait(100);
    EXPECT_EQ(list->lastRow - 1, rowsAtEsc);
    EXPECT_EQ(screens::find<List>(), list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->loading()->running());
    ASSERT_FALSE(announced.isEmpty());
    EXPECT_EQ(announced.back(), QStringLiteral("Loading the list stopped: %1 rows shown.").arg(rowsAtEsc));
    EXPECT_TRUE(ui().messages.empty());

    // What was shown is no whole list: it is not exported.
    QTest::keyClick(list, Qt::Key_F11);
    EXPECT_EQ(ui().onlyMessage(),
              QStringLiteral("The list is not complete: its loading was stopped. Please fill it again first."));
    EXPECT_TRUE(ui().saveDialogs.empty());

    // With nothing loading, Esc closes the screen as before.
    QTest::keyClick(list->TxSearch, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<List>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(When, LoadingWhen,
                         ::testing::Values(WhenCase{"WhileTheQueryWaits", true}, WhenCase{"AfterTheFirstRows", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- print and export

struct OutputCase {
    const char* name;
    std::function<Screen*()> open;
    Qt::Key key;
    const char* refusal;
};

class LoadingOutput : public LoadingTest, public ::testing::WithParamInterface<OutputCase> {};

Screen* openSalaryStatement()
{
    auto* screen = screens::show<frmrptTelSalStatementfrm>();
    screen->DtFrom->setDate(QDate(2026, 5, 1));
    screen->TxProviderCode->setText(QStringLiteral("PSP1"));
    screen->TxProviderName->setText(QStringLiteral("AIRLINK"));
    screen->TxServiceTypeCode->setText(QStringLiteral("PSR1"));
    screen->TxServiceTypeName->setText(QStringLiteral("Mobile"));
    QTest::keyClick(screen, Qt::Key_F5);
    return screen;
}

TEST_P(LoadingOutput, PrintAndExportWaitForTheWholeList)
{
    const OutputCase& c = GetParam();
    addNumbers(500);
    QTemporaryDir dir;
    ui().appFolder = dir.path();
    TableLock lock(QStringLiteral("corvina.acc_telnomaster"));
    Screen* screen = c.open();
    ASSERT_NE(runningQuery(QStringLiteral("Select ")), 0);
    QTest::keyClick(screen, c.key);
    EXPECT_EQ(ui().onlyMessage(), QString::fromLatin1(c.refusal));
    EXPECT_TRUE(ui().saveDialogs.empty());
    EXPECT_TRUE(ui().started.empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // Once the whole list is there, the same key gives all of it.
    lock.release();
    ASSERT_TRUE(fx::waitForFill());
    ui().reset();
    ui().appFolder = dir.path();
    const QString file = dir.filePath(QStringLiteral("out.xlsx"));
    if (c.key == Qt::Key_F11)
        ui().saveFileNames = {file};
    QTest::keyClick(screen, c.key);
    EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().text.toStdString();
    if (c.key == Qt::Key_F11) {
        ASSERT_TRUE(QFileInfo::exists(file));
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
        unzip.waitForFinished(10000);
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        if (qobject_cast<List*>(screen))
            EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B501\""))) << "the last number's row";
        else
            EXPECT_TRUE(sheet.contains(QStringLiteral(">Total<")) || sheet.contains(QStringLiteral("<c r=\"B6\"")));
    } else {
        EXPECT_EQ(ui().started.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LoadingOutput,
    ::testing::Values(
        OutputCase{"NumbersListExcel", [] { return static_cast<Screen*>(screens::show<frmTelephoneNumbersList>()); },
                   Qt::Key_F11,
                   "The list is still loading. Please wait until it is complete, or press Esc to stop it."},
        OutputCase{"SalaryStatementExport", openSalaryStatement, Qt::Key_F11,
                   "The statement is still loading. Please wait until it is complete, or press Esc to stop it."},
        OutputCase{"SalaryStatementPrint", openSalaryStatement, Qt::Key_F6,
                   "The statement is still loading. Please wait until it is complete, or press Esc to stop it."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingTest, EscStopsAStatementAndLeavesNoHalfOfIt)
{
    TableLock lock(QStringLiteral("corvina.acc_telnomaster"));
    auto* screen = static_cast<frmrptTelSalStatementfrm*>(openSalaryStatement());
    ASSERT_NE(runningQuery(QStringLiteral("Select acc_tel_exp_trans")), 0);
    EXPECT_TRUE(screen->statementLoading());
    QTest::keyClick(screen->TxSearch, Qt::Key_Escape);
    lock.release();
    ASSERT_TRUE(fx::waitForFill());
    EXPECT_EQ(screens::find<frmrptTelSalStatementfrm>(), screen);
    EXPECT_FALSE(screen->statementShown());
    EXPECT_EQ(screen->lastRow, StatementScreen::kHeadingRow);
    EXPECT_EQ(screen->FBook->usedRows(), StatementScreen::kHeadingRow);
    EXPECT_EQ(announced.back(), QStringLiteral("Loading the statement stopped: 0 rows shown."));
    EXPECT_TRUE(ui().messages.empty());
}

// ---------------------------------------------------------------- a fault on the way

TEST_F(LoadingTest, AFaultWhileTheListLoadsIsSaidOnceAndNoHalfListStays)
{
    // Enough numbers that the list's pieces keep the server busy a while after the first screenful.
    constexpr int kNumbers = 50000;
    addNumbers(kNumbers);
    List* list = screens::show<List>();
    long long stopped = 0;
    atFirstRows(list->loading(), [&] {
        // The server stops the query of a later piece of the list on its way.
        stopped = runningQuery(kListQuery, QStringLiteral("LIMIT 60"));
        if (stopped)
            fx::exec(QStringLiteral("KILL QUERY ?"), {stopped});
    });
    ASSERT_TRUE(fx::waitForFill());
    ASSERT_NE(stopped, 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, QStringLiteral("The database refused the action: Query execution was interrupted"));
    EXPECT_TRUE(ui().messages[0].details.contains(QStringLiteral("1317"))) << ui().messages[0].details.toStdString();
    EXPECT_EQ(list->lastRow, 1);
    EXPECT_EQ(list->FbEvent->usedRows(), 1);

    ui().reset();
    QTest::keyClick(list, Qt::Key_F11);
    EXPECT_EQ(ui().onlyMessage(),
              QStringLiteral("The list is not complete: its loading was cut short by a fault. Please fill it again first."));

    // F5 fills it again, whole.
    ui().reset();
    QTest::keyClick(list, Qt::Key_F5);
    ASSERT_TRUE(fx::waitForFill());
    EXPECT_TRUE(ui().messages.empty());
    ASSERT_EQ(list->lastRow, kNumbers + 1);
    // Piece after piece, every number once and in its order.
    for (int n = 1; n <= kNumbers; ++n)
        ASSERT_EQ(list->FbEvent->text(n + 1, List::PhoneColumn), phone(n)) << n;
}

// ---------------------------------------------------------------- the pick list

TEST_F(LoadingTest, APickListOpensWithItsFirstRowsAndFindsANameOfTheRest)
{
    fx::exec(QStringLiteral("INSERT INTO corvina.unitmaster SELECT CONCAT('U', LPAD(seq, 3, '0')), "
                            "CONCAT('Name ', LPAD(seq, 3, '0')), seq FROM corvina.seq_1_to_900"));
    QLineEdit code, name;
    PickListRequest request = codeNameList(
        QStringLiteral("Select unit_code,unit_name from corvina.unitmaster where unit_code like 'U%' order by unit_priority"),
        QStringLiteral("Units"));
    int rowsWhenShown = -1;
    // The list is shown once its first rows are there, and the clerk types
    // at once: a name of a row still to come is found when the row comes.
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, [&] {
        if (frmListView* popup = frmListView::current(); popup && popup->isVisible() && rowsWhenShown < 0) {
            rowsWhenShown = popup->rowsLoaded();
            QTest::keyClicks(popup->TxtSearch, QStringLiteral("name 87"));
        }
    });
    shown.start(0);
    fx::onPickList([&](frmListView* popup) {
        EXPECT_EQ(popup->rowsLoaded(), 900);
        EXPECT_EQ(popup->gridRowCount(), 910);
        EXPECT_EQ(popup->cell(900, 1), QStringLiteral("U900"));
        EXPECT_EQ(popup->currentRow(), 870);
        EXPECT_EQ(popup->topRow(), 870);
        QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
    });
    pickInto(request, {{&code, 1}, {&name, 2}});
    EXPECT_GT(rowsWhenShown, 0);
    EXPECT_EQ(code.text(), QStringLiteral("U870"));
    EXPECT_EQ(name.text(), QStringLiteral("Name 870"));
}

// While a pick list waits for its first rows (the server is slow to give
// them), Esc stops it and no list opens; keys typed meanwhile go to its search.
TEST_F(LoadingTest, WhileAPickListWaitsForItsFirstRowsEscStopsItAndKeysWaitForIt)
{
    fx::exec(QStringLiteral("INSERT INTO corvina.unitmaster SELECT CONCAT('U', LPAD(seq, 3, '0')), "
                            "CONCAT('Name ', LPAD(seq, 3, '0')), seq FROM corvina.seq_1_to_300"));
    const PickListRequest request = codeNameList(
        QStringLiteral("Select unit_code,unit_name from corvina.unitmaster where unit_code like 'U%' order by unit_priority"),
        QStringLiteral("Units"));
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "keys");
        QLineEdit code, name;
        code.setText(QStringLiteral("old"));
        auto lock = std::make_unique<TableLock>(QStringLiteral("corvina.unitmaster"));
        bool opened = false;
        QTimer::singleShot(0, [&] {
            // The list's query waits on the server; the clerk types.
            EXPECT_NE(runningQuery(QStringLiteral("Select unit_code")), 0);
            EXPECT_EQ(frmListView::current(), nullptr);
            if (escape) {
                QTest::keyClick(&code, Qt::Key_Escape);
            } else {
                QTest::keyClicks(&code, QStringLiteral("name 05"));
                fx::onPickList([&](frmListView* popup) {
                    opened = true;
                    EXPECT_EQ(popup->TxtSearch->text(), QStringLiteral("name 05"));
                    EXPECT_EQ(popup->currentRow(), 50);
                    QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
                });
            }
            lock->release();
        });
        pickInto(request, {{&code, 1}, {&name, 2}});
        EXPECT_FALSE(frmListView::current());
        if (escape) {
            EXPECT_EQ(announced.back(), QStringLiteral("Loading the list stopped: 0 rows shown."));
            EXPECT_TRUE(code.text().isEmpty());
        } else {
            EXPECT_TRUE(opened);
            EXPECT_EQ(code.text(), QStringLiteral("U050"));
            EXPECT_EQ(name.text(), QStringLiteral("Name 050"));
        }
        EXPECT_TRUE(ui().messages.empty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}
