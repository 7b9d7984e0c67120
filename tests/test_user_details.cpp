/*
 * Drives the user-details screen against a live database: its grid of the unit's users who may log
 * in, new users, renames, cancels, and the rule on who may manage users. A fixture seeds three
 * groups and four users in two units and logs in as user 1. Helpers press F2 for a new user, F3 to
 * edit a row, F5 to save, F8 to cancel and F1 for the group pick list, then read the results back
 * from the userdetails table. Parameterised suites cover grid growth, duplicate and missing input,
 * database errors and races, where a second connection on another thread holds an uncommitted
 * insert so that only the table's keys can refuse the save. The right to manage users is
 * membership of user 1's group, checked both on opening and on saving.
 */
#include "access/main_window.h"
#include "access/user_details.h"
#include "core/database.h"
#include "core/passwords.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "fixtures.h"
#include "widgets/pick_list.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>

namespace {
// Shown when the user name is empty or only blanks, as the NoName, BlankName and Empty cases
// expect.
const QString kEnterUserName = QStringLiteral("Please Enter the usergroup.   ");
// Shown when a new user's name is already held in any unit, whatever its capitals and blanks.
const QString kUserExists = QStringLiteral("User Already Exists.  May be in Other Units.   ");
// Shown when an edit renames a user to a name another user holds.
const QString kUserNameExists = QStringLiteral("User Name Already Exists.   ");

// Counts rows of the userdetails table across every unit; SetUp leaves four: admin, clerk,
// kochiclerk and leaver.
int users(const QString& where = QStringLiteral("1=1"))
{
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.userdetails WHERE ") + where);
}

// Reads one column or expression for one user. The name is spliced into the SQL, which lets
// callers pass CONCAT expressions, while the id is bound.
QString column(int userId, const QString& name)
{
    return fx::scalar(QStringLiteral("SELECT %1 FROM corvina.userdetails WHERE user_id=?").arg(name), {userId});
}

// Another workstation saving a user: its insert is held open in a
// transaction of its own until shortly after this one starts waiting for it,
// so that this workstation's checks cannot see it and only the keys of the
// table meet it.
class OtherWorkstation {
public:
    // Opens its own connection and inserts user userId in unit KCH, group 2, inside a transaction.
    // It returns once the insert has run; the commit follows about 800 ms later on the thread.
    OtherWorkstation(int userId, const QString& userName)
    {
        // The thread's own connection, a second session, so its transaction is kept apart from
        // this test's.
        const QString address = settings::connectionString(QStringLiteral("127.0.0.1"), QStringLiteral("corvina"));
        std::promise<void> inserted;
        std::future<void> ready = inserted.get_future();
        // The promise is moved into the lambda, which must be mutable for set_value to be called
        // on it.
        thread_ = std::thread([address, userId, userName, inserted = std::move(inserted)]() mutable {
            try {
                Connection other;
                other.setLoginTimeout(10);
                other.open(address);
                other.begin();
                other.execute(QStringLiteral("INSERT INTO corvina.userdetails (unit_code, user_id, user_name, "
                                             "user_group_code) VALUES ('KCH',?,?,2)"),
                              {userId, userName});
                // Signalled before the sleep, so the constructor returns while the row is still
                // uncommitted.
                inserted.set_value();
                // The window in which the caller presses F5; its save runs into the uncommitted
                // row during this wait.
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                other.commit();
            } catch (...) {
                // A failure to connect or insert goes to the future, so ready.get() rethrows it on
                // the test's thread instead of waiting for ever.
                inserted.set_exception(std::current_exception());
            }
        });
        // Blocks until the insert has run or failed.
        ready.get();
    }
    // Waits for the commit, so once an OtherWorkstation goes out of scope its row is committed.
    ~OtherWorkstation() { thread_.join(); }

private:
    std::thread thread_;
};
}  // namespace

// Every test starts with groups 1 Administrators, 2 Accounts and 3 Audit and four users, logged in
// as user 1.
class UserDetailsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::exec(QStringLiteral("INSERT INTO corvina.usergroups VALUES (1,'Administrators'),(2,'Accounts'),(3,'Audit')"));
        fx::addUser({.id = 1, .name = QStringLiteral("admin"), .password = QStringLiteral("adminpw"), .group = 1});
        fx::addUser({});  // clerk, 18, group 2, TVM
        // kochiclerk belongs to unit KCH, so this unit's grid leaves it out while the duplicate
        // checks still see it.
        fx::addUser({.id = 25, .name = QStringLiteral("kochiclerk"), .unit = QStringLiteral("KCH")});
        fx::addUser({.id = 21, .name = QStringLiteral("leaver"), .group = 3});
        // leaver may not log in; it is hidden from the grid, yet its name stays taken.
        fx::exec(QStringLiteral("UPDATE corvina.userdetails SET user_login_allowed=0 WHERE user_id=21"));
        // The session is user 1, so the screen opens unless a test changes the session.
        fx::enterSession(1, QStringLiteral("admin"));
    }

    frmUserDetails* open() { return screens::show<frmUserDetails>(); }

    // F1 in the user group, the search text typed, Enter.
    static void pickGroup(frmUserDetails* screen, const QString& search)
    {
        // Registers what to do when the pick list appears: type the search text and press Enter,
        // which takes the matching group.
        fx::onPickList([search](frmListView* popup) {
            popup->TxtSearch->setText(search);
            QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
        });
        // F1 in the group box opens the pick list.
        QTest::keyClick(screen->TxUserGroup, Qt::Key_F1);
    }

    // New, the group picked, name and password typed; not saved yet.
    frmUserDetails* enterNewUser(const QString& group, const QString& name, const QString& password)
    {
        frmUserDetails* screen = open();
        // F2 starts a new user.
        QTest::keyClick(screen, Qt::Key_F2);
        pickGroup(screen, group);
        screen->TxUserName->setText(name);
        screen->TxPwd->setText(password);
        return screen;
    }

    // Edit on a grid row (from 1).
    frmUserDetails* editRow(int row)
    {
        frmUserDetails* screen = open();
        // Rows count from 1, as in the grid's text.
        screen->setCurrentRow(row);
        QTest::keyClick(screen, Qt::Key_F3);
        return screen;
    }

    static void clickRow(frmUserDetails* screen, int row)
    {
        QTableWidget* grid = screen->GrUserDetails;
        // The model counts rows from 0 and the helpers from 1, hence row - 1. The click goes to
        // the viewport, at the centre of the name cell, since the grid takes its mouse events
        // there.
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, frmUserDetails::NameColumn));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The first four columns: id, name, group name and group code, as the expectations below show.
    static QStringList rowText(frmUserDetails* screen, int row)
    {
        QStringList texts;
        for (int c = 0; c < 4; ++c)
            texts << screen->cell(row, c);
        return texts;
    }
};

// The screen opens in viewing mode with the id and group code columns hidden. Admin (group 1) and
// the clerk (group 2) are the only filled rows, and the grid starts with thirty rows.
TEST_F(UserDetailsTest, OpensWithTheUnitsUsersWhoMayLogIn)
{
    frmUserDetails* screen = open();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("User Details"));
    EXPECT_EQ(screen->FrUserDetails->title(), QStringLiteral("User Details"));
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
    QTableWidget* grid = screen->GrUserDetails;
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("User Name"));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("User Group"));
    EXPECT_TRUE(grid->isColumnHidden(frmUserDetails::IdColumn));
    EXPECT_TRUE(grid->isColumnHidden(frmUserDetails::GroupCodeColumn));
    EXPECT_FALSE(grid->isColumnHidden(frmUserDetails::NameColumn));
    // In group order; the other unit's user and the one not allowed to log in are left out.
    EXPECT_EQ(rowText(screen, 1), (QStringList{"1", "admin", "Administrators", "1"}));
    EXPECT_EQ(rowText(screen, 2), (QStringList{"18", "clerk", "Accounts", "2"}));
    // Rows past the last user exist but are empty.
    EXPECT_EQ(rowText(screen, 3), (QStringList{"", "", "", ""}));
    EXPECT_EQ(screen->gridRowCount(), 30);
    // The password box hides what is typed.
    EXPECT_EQ(screen->TxPwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(screen->TxPwd->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, screen->TxPwd), 0x25CF);
}

// A count of the unit's users and the number of grid rows expected for it.
struct GrowthCase {
    int usersOfTheUnit;
    int gridRows;
};
// Lets gtest print a case by its user count.
void PrintTo(const GrowthCase& c, std::ostream* out) { *out << c.usersOfTheUnit << " users"; }

class UserDetailsGrid : public UserDetailsTest, public ::testing::WithParamInterface<GrowthCase> {};

// Rows start at 30 and grow by ten, always leaving at least one empty row. 29 users fit in 30
// rows, 30 need 40, 39 fit in 40, 40 need 50, and 75 take 80.
TEST_P(UserDetailsGrid, StartsAtThirtyRowsAndGrowsByTen)
{
    const GrowthCase& c = GetParam();
    // Removes this unit's users, admin and clerk, so the grid holds only those inserted below.
    fx::exec(QStringLiteral("DELETE FROM corvina.userdetails WHERE unit_code='TVM'"));
    // The seq_1_to_N table numbers the new users: ids 101 to 100 + N, named user001 onwards, all
    // in group 2.
    if (c.usersOfTheUnit > 0)
        fx::exec(QStringLiteral("INSERT INTO corvina.userdetails (unit_code, user_id, user_name, user_group_code) "
                                "SELECT 'TVM', 100 + seq, CONCAT('user', LPAD(seq, 3, '0')), 2 FROM corvina.seq_1_to_%1")
                     .arg(c.usersOfTheUnit));
    frmUserDetails* screen = open();
    EXPECT_EQ(screen->gridRowCount(), c.gridRows);
    if (c.usersOfTheUnit > 0) {
        // The last user, id 100 + N, lands on row N.
        EXPECT_EQ(screen->cell(c.usersOfTheUnit, frmUserDetails::IdColumn), QString::number(100 + c.usersOfTheUnit));
    }
    // The row after the last user is always empty.
    EXPECT_EQ(screen->cell(c.usersOfTheUnit + 1, frmUserDetails::NameColumn), QString());
}

// Names each case "Users" followed by its count, such as Users75.
INSTANTIATE_TEST_SUITE_P(UserDetailsSizes, UserDetailsGrid,
                         ::testing::Values(GrowthCase{0, 30}, GrowthCase{29, 30}, GrowthCase{30, 40}, GrowthCase{39, 40},
                                           GrowthCase{40, 50}, GrowthCase{75, 80}),
                         [](const auto& info) { return "Users" + std::to_string(info.param.usersOfTheUnit); });

// Searching "aud" picks Audit, code 3, and the name and password are saved without their blanks.
// The largest id in any unit is 25, so the user gets 26 in the session's unit TVM. It is created
// by user 1, with login and login_tel set, admin and type 0, and the password stored only as a
// hash.
TEST_F(UserDetailsTest, NewUserIsSavedWithTheNextIdAHashAndTheUnit)
{
    fx::Announcements news;
    frmUserDetails* screen = enterNewUser(QStringLiteral("aud"), QStringLiteral("  newbie  "), QStringLiteral(" pw1  "));
    EXPECT_EQ(screen->TxUserGroup->text(), QStringLiteral("Audit"));
    EXPECT_EQ(screen->userGroupCode(), QStringLiteral("3"));
    // The pick leaves nothing in the session's pick values 1 and 2.
    EXPECT_TRUE(session().pickValue(1).isEmpty());
    EXPECT_TRUE(session().pickValue(2).isEmpty());
    // F5 pressed in the password box saves, just as it does on the screen itself.
    QTest::keyClick(screen->TxPwd, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty()) << ui().messages.front().text.toStdString();
    // The largest id of all units is 25.
    ASSERT_EQ(users(QStringLiteral("user_id=26")), 1);
    EXPECT_EQ(column(26, QStringLiteral("CONCAT(unit_code,'/',user_name,'/',user_group_code,'/',created_by)")),
              QStringLiteral("TVM/newbie/3/1"));
    EXPECT_EQ(column(26, QStringLiteral("CONCAT(user_login_allowed,user_login_tel,user_admin,user_type)")),
              QStringLiteral("1100"));
    const QString stored = column(26, QStringLiteral("user_password"));
    EXPECT_TRUE(passwords::isHash(stored));
    // Verifies against "pw1", so the blanks typed around it were not stored.
    EXPECT_EQ(passwords::verify(stored, QStringLiteral("pw1")), passwords::Check::Right);
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("New - F2"));
    // After the save the password box is emptied and the caption is New again.
    EXPECT_TRUE(screen->TxPwd->text().isEmpty());
    // The new user takes row 3, after the users of groups 1 and 2.
    EXPECT_EQ(rowText(screen, 3), (QStringList{"26", "newbie", "Audit", "3"}));
    EXPECT_EQ(news.texts, QStringList{QStringLiteral("User newbie saved")});
}

// The session's database is the year database, and the group list comes from its usergroups view.
// Groups are offered by name, Accounts first, and choosing row 2 sets Administrators with code 1.
TEST_F(UserDetailsTest, GroupsComeFromTheYearDatabaseView)
{
    ASSERT_EQ(db().query(QStringLiteral("Select database()")).text(0), fx::kYearDb);
    frmUserDetails* screen = open();
    QTest::keyClick(screen, Qt::Key_F2);
    QStringList offered;
    fx::onPickList([&](frmListView* popup) {
        EXPECT_EQ(popup->windowTitle(), QStringLiteral("User Groups"));
        // Reads the list until its first empty row; column 1 holds the code and column 2 the name.
        for (int row = 1; !popup->cell(row, 1).isEmpty(); ++row)
            offered << popup->cell(row, 1) + QStringLiteral("=") + popup->cell(row, 2);
        popup->setCurrentRow(2);
        QTest::keyClick(popup->GrHelp, Qt::Key_Return);
    });
    QTest::keyClick(screen->TxUserGroup, Qt::Key_F1);
    EXPECT_EQ(offered, (QStringList{"2=Accounts", "1=Administrators", "3=Audit"}));
    EXPECT_EQ(screen->TxUserGroup->text(), QStringLiteral("Administrators"));
    EXPECT_EQ(screen->userGroupCode(), QStringLiteral("1"));
    // Every year database has the view.
    for (const QString& y : fx::yearDatabases())
        EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1.usergroups").arg(y)), 3) << y.toStdString();
}

// With no users at all, the first id is 1.
TEST_F(UserDetailsTest, FirstUserOfAnEmptyTableGetsIdOne)
{
    fx::exec(QStringLiteral("DELETE FROM corvina.userdetails"));
    frmUserDetails* screen = enterNewUser(QStringLiteral("Acc"), QStringLiteral("first"), QStringLiteral("pw"));
    QTest::keyClick(screen->TxPwd, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT user_id FROM corvina.userdetails WHERE user_name='first'")),
              QStringLiteral("1"));
    EXPECT_EQ(rowText(screen, 1), (QStringList{"1", "first", "Accounts", "2"}));
}

struct NameCase {
    const char* name;
    const char* typed;
};
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class UserDetailsDuplicateNew : public UserDetailsTest, public ::testing::WithParamInterface<NameCase> {};

// The name is compared without blanks or case, across units, and including users who may not log
// in. The refusal keeps the mode, the typed text and the group, and puts the focus on the name.
TEST_P(UserDetailsDuplicateNew, IsRefusedWithTheInputKept)
{
    const QString typed = QString::fromLatin1(GetParam().typed);
    frmUserDetails* screen = enterNewUser(QStringLiteral("Acc"), typed, QStringLiteral("pw"));
    // The window must be active for focusWidget to report the name box.
    ASSERT_TRUE(fx::activate(screen));
    QTest::keyClick(screen->TxPwd, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), kUserExists);
    // Still the four users of SetUp.
    EXPECT_EQ(users(), 4);
    EXPECT_EQ(screen->mode(), EntryMode::Adding);
    EXPECT_EQ(screen->TxUserName->text(), typed);
    EXPECT_EQ(screen->userGroupCode(), QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), screen->TxUserName);
}

INSTANTIATE_TEST_SUITE_P(UserDetailsNames, UserDetailsDuplicateNew,
                         ::testing::Values(NameCase{"SameUnit", "clerk"}, NameCase{"OtherUnit", "kochiclerk"},
                                           NameCase{"WithBlanks", "  kochiclerk "}, NameCase{"Capitals", "KochiClerk"},
                                           NameCase{"NotAllowedToLogIn", "leaver"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A race: the other workstation's id and name, whether this screen edits or adds, and the message
// expected.
struct RaceCase {
    const char* name;
    // 0 means 26, the id this screen is about to take.
    int otherId;             // 0: the next id
    const char* otherName;
    bool edit;               // rename clerk instead of a new user
    QString message;
};
void PrintTo(const RaceCase& c, std::ostream* out) { *out << c.name; }

class UserDetailsRace : public UserDetailsTest, public ::testing::WithParamInterface<RaceCase> {};

// The other workstation's insert is uncommitted when F5 is pressed, so this screen's own checks
// pass and the table's keys refuse the save instead. A name already held gives kUserExists or
// kUserNameExists, and a taken id gives kUserIdTakenMeanwhile. In each case the entry stays, the
// clerk keeps his name, and no transaction is left open.
TEST_P(UserDetailsRace, TheTablesKeysRefuseWhatTheChecksCouldNotSee)
{
    const RaceCase& c = GetParam();
    frmUserDetails* screen = nullptr;
    if (c.edit) {
        screen = editRow(2);
        screen->TxUserName->setText(QStringLiteral("racer"));
    } else {
        screen = enterNewUser(QStringLiteral("Acc"), QStringLiteral("racer"), QStringLiteral("pw"));
    }
    {
        // The scope ends after F5 returns, and the destructor then waits for the other commit.
        OtherWorkstation other(c.otherId == 0 ? 26 : c.otherId, QString::fromLatin1(c.otherName));
        QTest::keyClick(screen->TxUserName, Qt::Key_F5);
    }
    EXPECT_EQ(ui().onlyMessage(), c.message);
    EXPECT_EQ(screen->mode(), c.edit ? EntryMode::Editing : EntryMode::Adding);
    EXPECT_EQ(screen->TxUserName->text(), QStringLiteral("racer"));
    // A "racer" row exists only where the other workstation inserted one.
    EXPECT_EQ(users(QStringLiteral("user_name='racer'")), c.otherName == std::string("racer") ? 1 : 0);
    EXPECT_EQ(column(18, QStringLiteral("user_name")), QStringLiteral("clerk"));
    EXPECT_FALSE(db().inTransaction());
}

INSTANTIATE_TEST_SUITE_P(UserDetailsCases, UserDetailsRace,
    ::testing::Values(RaceCase{"NewUserSameName", 90, "racer", false, kUserExists},
                      RaceCase{"NewUserSameNumber", 0, "someone", false, kUserIdTakenMeanwhile},
                      RaceCase{"RenameToANameSavedMeanwhile", 90, "racer", true, kUserNameExists}),
    [](const auto& info) { return std::string(info.param.name); });

// The id is chosen anew on each save: after 26 is taken meanwhile, saving again stores newbie as
// 27.
TEST_F(UserDetailsTest, SavingAgainAfterTheNumberWasTakenTakesTheNextOne)
{
    frmUserDetails* screen = enterNewUser(QStringLiteral("Acc"), QStringLiteral("newbie"), QStringLiteral("pw"));
    {
        OtherWorkstation other(26, QStringLiteral("someone"));
        QTest::keyClick(screen->TxUserName, Qt::Key_F5);
    }
    ASSERT_EQ(ui().onlyMessage(), kUserIdTakenMeanwhile);
    ui().reset();
    QTest::keyClick(screen->TxUserName, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(column(27, QStringLiteral("user_name")), QStringLiteral("newbie"));
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
}

// F3 copies row 2 into the boxes and remembers id 18. The save writes the name trimmed, the group,
// and modified_by 1, leaves the password as it was, and updates row 2 of the grid.
TEST_F(UserDetailsTest, EditCopiesTheRowAndSaveUpdatesUserAndGridRow)
{
    fx::Announcements news;
    frmUserDetails* screen = editRow(2);
    EXPECT_EQ(screen->mode(), EntryMode::Editing);
    EXPECT_TRUE(screen->isEdit);
    EXPECT_EQ(screen->TxUserGroup->text(), QStringLiteral("Accounts"));
    EXPECT_EQ(screen->userGroupCode(), QStringLiteral("2"));
    EXPECT_EQ(screen->TxUserName->text(), QStringLiteral("clerk"));
    EXPECT_EQ(screen->editedUserId(), QStringLiteral("18"));
    pickGroup(screen, QStringLiteral("Aud"));
    screen->TxUserName->setText(QStringLiteral("  senior clerk "));
    QTest::keyClick(screen->TxUserName, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(column(18, QStringLiteral("CONCAT(user_name,'/',user_group_code,'/',modified_by)")),
              QStringLiteral("senior clerk/3/1"));
    // The password still verifies against "secret", so the edit left it alone.
    EXPECT_EQ(passwords::verify(column(18, QStringLiteral("user_password")), QStringLiteral("secret")),
              passwords::Check::Right);
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
    EXPECT_FALSE(screen->isEdit);
    EXPECT_EQ(rowText(screen, 2), (QStringList{"18", "senior clerk", "Audit", "3"}));
    EXPECT_EQ(news.texts, QStringList{QStringLiteral("User senior clerk saved")});
    // A second edit of the row starts from what was saved.
    QTest::keyClick(screen, Qt::Key_F3);
    EXPECT_EQ(screen->userGroupCode(), QStringLiteral("3"));
    QTest::keyClick(screen, Qt::Key_F5);
    EXPECT_EQ(column(18, QStringLiteral("user_group_code")), QStringLiteral("3"));
}

struct RenameCase {
    const char* name;
    const char* typed;
    const char* message;   // "" when saved
    // The name expected in the table afterwards.
    const char* stored;
};
void PrintTo(const RenameCase& c, std::ostream* out) { *out << c.name; }

class UserDetailsRename : public UserDetailsTest, public ::testing::WithParamInterface<RenameCase> {};

// A user may keep his own name, also in other capitals and with blanks; it is trimmed and stored
// with the capitals typed, so "  Clerk " becomes Clerk. Any other user's name, in this unit or
// another, is refused, and a blank name asks for the name.
TEST_P(UserDetailsRename, OwnNameIsAllowedAnotherUsersIsNot)
{
    const RenameCase& c = GetParam();
    frmUserDetails* screen = editRow(2);
    screen->TxUserName->setText(QString::fromLatin1(c.typed));
    QTest::keyClick(screen->TxUserName, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), QString::fromLatin1(c.message));
    EXPECT_EQ(column(18, QStringLiteral("user_name")), QString::fromLatin1(c.stored));
    // A message means the edit stays open; no message means it was saved.
    EXPECT_EQ(screen->mode(), *c.message ? EntryMode::Editing : EntryMode::Viewing);
}

INSTANTIATE_TEST_SUITE_P(UserDetailsNames, UserDetailsRename,
    ::testing::Values(RenameCase{"Unchanged", "clerk", "", "clerk"},
                      RenameCase{"OwnNameInCapitalsAndBlanks", "  Clerk ", "", "Clerk"},
                      RenameCase{"AnotherUsersName", "admin", "User Name Already Exists.   ", "clerk"},
                      RenameCase{"OtherUnitsUser", " KOCHICLERK", "User Name Already Exists.   ", "clerk"},
                      RenameCase{"Empty", "   ", "Please Enter the usergroup.   ", "clerk"}),
    [](const auto& info) { return std::string(info.param.name); });

// While viewing, a click only moves the current row. While editing, a click on a user's row loads
// that user into the boxes and becomes the id saved, and a click on an empty row changes nothing.
TEST_F(UserDetailsTest, ClickingARowWhileEditingShowsThatUser)
{
    frmUserDetails* screen = open();
    // Viewing: a click only chooses the row.
    clickRow(screen, 2);
    EXPECT_TRUE(screen->TxUserName->text().isEmpty());
    QTest::keyClick(screen, Qt::Key_F3);
    ASSERT_EQ(screen->editedUserId(), QStringLiteral("18"));
    clickRow(screen, 1);
    EXPECT_EQ(screen->TxUserName->text(), QStringLiteral("admin"));
    EXPECT_EQ(screen->editedUserId(), QStringLiteral("1"));
    // An empty row changes nothing.
    clickRow(screen, 5);
    EXPECT_EQ(screen->editedUserId(), QStringLiteral("1"));
    // The user shown is saved under his own name.
    QTest::keyClick(screen->TxUserName, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
    screen->setCurrentRow(1);
    QTest::keyClick(screen, Qt::Key_F3);
    // Switching from admin to the clerk in mid-edit makes the save rename the clerk and leave
    // admin alone.
    clickRow(screen, 2);
    screen->TxUserName->setText(QStringLiteral("clerk2"));
    QTest::keyClick(screen->TxUserName, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(column(18, QStringLiteral("user_name")), QStringLiteral("clerk2"));
    EXPECT_EQ(column(1, QStringLiteral("user_name")), QStringLiteral("admin"));
    EXPECT_EQ(rowText(screen, 2), (QStringList{"18", "clerk2", "Accounts", "2"}));
    EXPECT_EQ(rowText(screen, 1), (QStringList{"1", "admin", "Administrators", "1"}));
}

TEST_F(UserDetailsTest, CancelEmptiesTheFieldsAndSavesNothing)
{
    frmUserDetails* screen = enterNewUser(QStringLiteral("Acc"), QStringLiteral("newbie"), QStringLiteral("pw"));
    // What was typed is given up only when the clerk says so.
    ui().answers = {false};
    // F8 asks whether to discard; the queued answer false keeps the entry, and true empties every
    // box and the chosen group.
    QTest::keyClick(screen->TxUserName, Qt::Key_F8);
    EXPECT_EQ(screen->mode(), EntryMode::Adding);
    EXPECT_EQ(screen->TxUserName->text(), QStringLiteral("newbie"));
    ui().answers = {true};
    QTest::keyClick(screen->TxUserName, Qt::Key_F8);
    EXPECT_EQ(ui().questions.back().text, QStringLiteral("Discard the user being entered?"));
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
    EXPECT_EQ(screen->CmNew->text(), QStringLiteral("New - F2"));
    for (QLineEdit* box : {screen->TxUserGroup, screen->TxUserName, screen->TxPwd})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_TRUE(screen->userGroupCode().isEmpty());
    EXPECT_EQ(users(), 4);
    // Cancel of an edit forgets the user.
    screen->setCurrentRow(2);
    QTest::keyClick(screen, Qt::Key_F3);
    // Cancelling an edit forgets the edited id and the edit flag.
    QTest::keyClick(screen, Qt::Key_F8);
    EXPECT_TRUE(screen->editedUserId().isEmpty());
    EXPECT_FALSE(screen->isEdit);
    EXPECT_TRUE(screen->TxUserName->text().isEmpty());
}

// setMode alone sets the Save or New caption, which boxes are enabled, and where the focus goes:
// the group box while entering, the New button while viewing.
TEST_F(UserDetailsTest, ModesSetCaptionsEnabledStatesAndFocus)
{
    frmUserDetails* screen = open();
    // The window must be active for the focus checks to mean anything.
    ASSERT_TRUE(fx::activate(screen));
    struct Case {
        EntryMode mode;
        const char* caption;
        bool entering, isEdit;
        QWidget* focus;
    };
    const Case cases[] = {
        {EntryMode::Adding, "Save - F5", true, false, screen->TxUserGroup},
        {EntryMode::Viewing, "New - F2", false, false, screen->CmNew},
        {EntryMode::Editing, "Save - F5", true, true, screen->TxUserGroup},
        {EntryMode::Viewing, "New - F2", false, false, screen->CmNew},
    };
    for (const Case& c : cases) {
        screen->setMode(c.mode);
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(screen->CmNew->text(), QString::fromLatin1(c.caption));
        for (QWidget* w : std::initializer_list<QWidget*>{screen->TxUserGroup, screen->TxUserName, screen->CmCancel})
            EXPECT_EQ(w->isEnabled(), c.entering) << w->objectName().toStdString();
        // The password is a new user's only: an edit does not store it.
        EXPECT_EQ(screen->TxPwd->isEnabled(), c.mode == EntryMode::Adding);
        // Edit and Close are off while entering, so an entry has to be saved or cancelled first.
        EXPECT_EQ(screen->CmEdit->isEnabled(), !c.entering);
        EXPECT_EQ(screen->CmClose->isEnabled(), !c.entering);
        EXPECT_TRUE(screen->CmNew->isEnabled());
        EXPECT_TRUE(screen->GrUserDetails->isEnabled());
        EXPECT_EQ(screen->isEdit, c.isEdit);
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
    }
}

// F5 while viewing starts a new user, and F3 during an entry is refused with kFinishEntryFirst. F8
// returns to viewing, and F9 closes the screen.
TEST_F(UserDetailsTest, FunctionKeys)
{
    frmUserDetails* screen = open();
    QTest::keyClick(screen, Qt::Key_F5);  // F5 starts a new user as F2 does
    EXPECT_EQ(screen->mode(), EntryMode::Adding);
    QTest::keyClick(screen, Qt::Key_F3);
    EXPECT_EQ(ui().onlyMessage(), kFinishEntryFirst);
    EXPECT_EQ(screen->mode(), EntryMode::Adding);
    QTest::keyClick(screen, Qt::Key_F8);
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
    QTest::keyClick(screen, Qt::Key_F9);
    // Delivers pending deferred deletes, so a screen closed by F9 is gone before the lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmUserDetails>(), nullptr);
}

// Row 7 holds no user, so F3 is refused and the screen stays in viewing mode.
TEST_F(UserDetailsTest, EditWithoutAUserInTheRowIsRefused)
{
    frmUserDetails* screen = open();
    screen->setCurrentRow(7);
    QTest::keyClick(screen, Qt::Key_F3);
    EXPECT_EQ(ui().onlyMessage(), kChooseUserToEdit);
    EXPECT_EQ(screen->mode(), EntryMode::Viewing);
}

// The case's name, what is entered, the message, and the object name of the box expected to have
// the focus; the password defaults to "pw".
struct MissingCase {
    const char* name;
    const char* userName;
    bool pickGroup;
    bool typeOverGroup;
    QString message;
    const char* focus;
    const char* password = "pw";
};
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class UserDetailsMissing : public UserDetailsTest, public ::testing::WithParamInterface<MissingCase> {};

// Nothing is saved, the focus goes to the box at fault, and each message uses the information
// icon.
TEST_P(UserDetailsMissing, IsAskedForAndNothingSaved)
{
    const MissingCase& c = GetParam();
    frmUserDetails* screen = open();
    ASSERT_TRUE(fx::activate(screen));
    QTest::keyClick(screen, Qt::Key_F2);
    if (c.pickGroup) {
        pickGroup(screen, QStringLiteral("Acc"));
        ASSERT_TRUE(fx::activate(screen));
    }
    if (c.typeOverGroup) {
        screen->TxUserGroup->setFocus();
        // Focus selects the picked text, so typing replaces Accounts with Audit; a group typed
        // rather than picked is not taken as chosen.
        QTest::keyClicks(screen->TxUserGroup, QStringLiteral("Audit"));
    }
    screen->TxUserName->setText(QString::fromLatin1(c.userName));
    screen->TxPwd->setText(QString::fromLatin1(c.password));
    QTest::keyClick(screen->TxPwd, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), c.message);
    EXPECT_EQ(ui().messages.at(0).icon, MessageIcon::Information);
    EXPECT_EQ(users(), 4);
    EXPECT_EQ(screen->mode(), EntryMode::Adding);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
}

INSTANTIATE_TEST_SUITE_P(UserDetailsCases, UserDetailsMissing,
    ::testing::Values(MissingCase{"NoName", "", true, false, QStringLiteral("Please Enter the usergroup.   "), "TxUserName"},
                      MissingCase{"BlankName", "   ", true, false, QStringLiteral("Please Enter the usergroup.   "),
                                  "TxUserName"},
                      MissingCase{"NoGroup", "newbie", false, false, kChooseUserGroup, "TxUserGroup"},
                      MissingCase{"GroupNameTypedOver", "newbie", true, true, kChooseUserGroup, "TxUserGroup"},
                      MissingCase{"NoPassword", "newbie", true, false, QStringLiteral("Please enter a password."),
                                  "TxPwd", ""},
                      MissingCase{"BlankPassword", "newbie", true, false, QStringLiteral("Please enter a password."),
                                  "TxPwd", "   "}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    const char* trigger;   // BEFORE INSERT or BEFORE UPDATE
    bool edit;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class UserDetailsFailure : public UserDetailsTest, public ::testing::WithParamInterface<FailureCase> {};

// A trigger makes the insert or update fail with "users locked". The error is shown, nothing is
// written, the entry and its text stay, no transaction is left open, and grid row 2 still shows
// the clerk.
TEST_P(UserDetailsFailure, DatabaseErrorIsShownAndTheEntryStays)
{
    const FailureCase& c = GetParam();
    fx::exec(QStringLiteral("CREATE TRIGGER corvina.no_users %1 ON corvina.userdetails FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='users locked'")
                 .arg(QString::fromLatin1(c.trigger)));
    frmUserDetails* screen = c.edit ? editRow(2)
                                    : enterNewUser(QStringLiteral("Acc"), QStringLiteral("newbie"), QStringLiteral("pw"));
    // Set in both cases, so an edit would rename the clerk to newbie if the update went through.
    screen->TxUserName->setText(QStringLiteral("newbie"));
    QTest::keyClick(screen->TxUserName, Qt::Key_F5);
    // Dropped before the assertions, so a failed one cannot leave the trigger behind for the next
    // test.
    fx::exec(QStringLiteral("DROP TRIGGER corvina.no_users"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("users locked"))) << ui().messages[0].text.toStdString();
    EXPECT_EQ(screen->mode(), c.edit ? EntryMode::Editing : EntryMode::Adding);
    EXPECT_EQ(screen->TxUserName->text(), QStringLiteral("newbie"));
    EXPECT_EQ(users(QStringLiteral("user_name='newbie'")), 0);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(rowText(screen, 2), (QStringList{"18", "clerk", "Accounts", "2"}));
}

INSTANTIATE_TEST_SUITE_P(UserDetailsCases, UserDetailsFailure,
                         ::testing::Values(FailureCase{"NewUser", "BEFORE INSERT", false},
                                           FailureCase{"Rename", "BEFORE UPDATE", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The clerk is moved to unit KCH after the edit began, so the rename saves nothing, shows
// kNotSaved, and leaves the edit open.
TEST_F(UserDetailsTest, RenameOfAUserNoLongerInThisUnitIsNotSaved)
{
    frmUserDetails* screen = editRow(2);
    fx::exec(QStringLiteral("UPDATE corvina.userdetails SET unit_code='KCH' WHERE user_id=18"));
    screen->TxUserName->setText(QStringLiteral("moved"));
    QTest::keyClick(screen->TxUserName, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), kNotSaved);
    EXPECT_EQ(column(18, QStringLiteral("user_name")), QStringLiteral("clerk"));
    EXPECT_EQ(screen->mode(), EntryMode::Editing);
}

// Enter steps from group to name to password to the Save button, and will not move on from an
// empty group or a blank name. Nothing is saved until Enter is pressed on the button.
TEST_F(UserDetailsTest, EnterMovesThroughTheFieldsAndThenSaves)
{
    frmUserDetails* screen = open();
    ASSERT_TRUE(fx::activate(screen));
    QTest::keyClick(screen, Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), screen->TxUserGroup);
    // An empty group keeps the focus.
    QTest::keyClick(screen->TxUserGroup, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->TxUserGroup);
    pickGroup(screen, QStringLiteral("Acc"));
    // The screen's window is active again once the list has closed.
    ASSERT_TRUE(fx::activate(screen));
    QTest::keyClick(screen->TxUserGroup, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), screen->TxUserName);
    QTest::keyClicks(screen->TxUserName, QStringLiteral("  "));
    QTest::keyClick(screen->TxUserName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->TxUserName);
    QTest::keyClicks(screen->TxUserName, QStringLiteral("newbie"));
    // The keypad Enter works as Return does.
    QTest::keyClick(screen->TxUserName, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(QApplication::focusWidget(), screen->TxPwd);
    QTest::keyClicks(screen->TxPwd, QStringLiteral("pw"));
    QTest::keyClick(screen->TxPwd, Qt::Key_Return);
    // CmNew carries the Save caption here, so Enter on it saves.
    ASSERT_EQ(QApplication::focusWidget(), screen->CmNew);
    EXPECT_EQ(users(), 4);
    EXPECT_TRUE(ui().messages.empty());
    QTest::keyClick(screen->CmNew, Qt::Key_Return);
    EXPECT_TRUE(ui().messages.empty());
    // Id 26, one above the largest id of 25.
    EXPECT_EQ(column(26, QStringLiteral("user_name")), QStringLiteral("newbie"));
    EXPECT_EQ(passwords::verify(column(26, QStringLiteral("user_password")), QStringLiteral("pw")),
              passwords::Check::Right);

    // In an edit the password box is off: Enter in the name goes on to Save.
    QTest::keyClick(screen, Qt::Key_F3);
    // While editing, the password box is disabled, so Enter in the name goes straight to Save.
    ASSERT_EQ(screen->mode(), EntryMode::Editing);
    screen->TxUserName->setFocus();
    QTest::keyClick(screen->TxUserName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->CmNew);
}

// Focus entering the group box selects its whole text, so typing replaces the group rather than
// adding to it.
TEST_F(UserDetailsTest, GroupBoxSelectsItsTextOnFocus)
{
    frmUserDetails* screen = open();
    ASSERT_TRUE(fx::activate(screen));
    QTest::keyClick(screen, Qt::Key_F2);
    pickGroup(screen, QStringLiteral("Acc"));
    ASSERT_TRUE(fx::activate(screen));
    screen->TxUserName->setFocus();
    screen->TxUserGroup->setFocus();
    EXPECT_EQ(screen->TxUserGroup->selectedText(), QStringLiteral("Accounts"));
}

// The administration menu's create-user action opens the screen already filled, admin first.
TEST_F(UserDetailsTest, OpensFromTheAdministrationMenu)
{
    frmMain* main = screens::show<frmMain>();
    main->mnuCreateUser->trigger();
    frmUserDetails* screen = screens::find<frmUserDetails>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->cell(1, frmUserDetails::NameColumn), QStringLiteral("admin"));
}

// Who may manage users: the members of user 1's group, whatever its code.
struct AccessCase {
    const char* name;
    int userId;
    // The group given to user 1 before the session starts.
    int userOnesGroup;
    bool opens;
};
void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.name; }

class UserDetailsAccess : public UserDetailsTest, public ::testing::WithParamInterface<AccessCase> {};

// deputy, user 30, is in group 1. The screen opens only for members of user 1's group, so once
// user 1 moves to group 2 the clerk gains access and deputy loses it.
TEST_P(UserDetailsAccess, OpensForTheAdministratorsGroupOnly)
{
    const AccessCase& c = GetParam();
    fx::addUser({.id = 30, .name = QStringLiteral("deputy"), .group = 1});
    fx::exec(QStringLiteral("UPDATE corvina.userdetails SET user_group_code=? WHERE user_id=1"), {c.userOnesGroup});
    fx::enterSession(c.userId, QStringLiteral("someone"));
    frmMain* main = screens::show<frmMain>();
    main->mnuCreateUser->trigger();
    frmUserDetails* screen = screens::find<frmUserDetails>();
    if (c.opens) {
        EXPECT_TRUE(ui().messages.empty());
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->isVisible());
    } else {
        // The refusal is one information message, and no screen opens.
        EXPECT_EQ(ui().onlyMessage(), kOnlyAdministrators);
        EXPECT_EQ(ui().messages.at(0).icon, MessageIcon::Information);
        EXPECT_EQ(screen, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(UserDetailsCases, UserDetailsAccess,
    ::testing::Values(AccessCase{"UserOne", 1, 1, true},
                      AccessCase{"AnotherAdministrator", 30, 1, true},
                      AccessCase{"Clerk", 18, 1, false},
                      AccessCase{"ClerkInUserOnesGroup", 18, 2, true},
                      AccessCase{"AdministratorsGroupNoLongerUserOnes", 30, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// However the screen came to be open, a save by someone outside the
// administrators' group changes no user.
struct OutsiderCase {
    const char* name;
    int editRow;          // 0: a new user
    const char* group;    // searched in the pick list
    const char* userName;
};
void PrintTo(const OutsiderCase& c, std::ostream* out) { *out << c.name; }

class UserDetailsOutsider : public UserDetailsTest, public ::testing::WithParamInterface<OutsiderCase> {};

// The clerk, outside user 1's group, has the screen open however it was reached. Each save is
// refused with kOnlyAdministrators, and the whole table, read as one string before and after, is
// unchanged.
TEST_P(UserDetailsOutsider, SaveIsRefusedAndNothingChanges)
{
    const OutsiderCase& c = GetParam();
    fx::enterSession(18, QStringLiteral("clerk"));
    frmUserDetails* screen = c.editRow == 0
        ? enterNewUser(QString::fromLatin1(c.group), QString::fromLatin1(c.userName), QStringLiteral("pw"))
        : editRow(c.editRow);
    // An edit gets its group and name only after F3 has copied the row.
    if (c.editRow != 0) {
        pickGroup(screen, QString::fromLatin1(c.group));
        screen->TxUserName->setText(QString::fromLatin1(c.userName));
    }
    // Every user's id, name and group in id order, as one string to compare after the save.
    const QString before = fx::scalar(QStringLiteral(
        "SELECT GROUP_CONCAT(user_id,'/',user_name,'/',user_group_code ORDER BY user_id) FROM corvina.userdetails"));
    QTest::keyClick(screen->TxUserName, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), kOnlyAdministrators);
    EXPECT_EQ(ui().messages.at(0).icon, MessageIcon::Information);
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT GROUP_CONCAT(user_id,'/',user_name,'/',user_group_code ORDER BY "
                                        "user_id) FROM corvina.userdetails")),
              before);
    EXPECT_EQ(screen->mode(), c.editRow == 0 ? EntryMode::Adding : EntryMode::Editing);
}

INSTANTIATE_TEST_SUITE_P(UserDetailsCases, UserDetailsOutsider,
    ::testing::Values(OutsiderCase{"NewAdministrator", 0, "Adm", "boss"},
                      OutsiderCase{"RenameUserOne", 1, "Adm", "boss"},
                      OutsiderCase{"OwnGroupToAdministrators", 2, "Adm", "clerk"}),
    [](const auto& info) { return std::string(info.param.name); });

// The right is checked again at save time: deputy had it when the entry began, then lost group 1,
// so the save of boss is refused.
TEST_F(UserDetailsTest, AdministratorMovedToAnotherGroupMeanwhileSavesNothing)
{
    fx::addUser({.id = 30, .name = QStringLiteral("deputy"), .group = 1});
    fx::enterSession(30, QStringLiteral("deputy"));
    frmUserDetails* screen = enterNewUser(QStringLiteral("Adm"), QStringLiteral("boss"), QStringLiteral("pw"));
    // Another administrator's workstation takes the right away.
    fx::exec(QStringLiteral("UPDATE corvina.userdetails SET user_group_code=2 WHERE user_id=30"));
    QTest::keyClick(screen->TxUserName, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), kOnlyAdministrators);
    EXPECT_EQ(users(QStringLiteral("user_name='boss'")), 0);
}
