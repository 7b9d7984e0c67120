/*
 * Checks the login screen against a test database: each test sets the users' rows, types a name
 * and password, then checks the message shown, which screen follows, the session, the saved last
 * user name and the lock rows. SetUp makes three users and gives them lock rows. User 1 has group
 * 1. User 18 has type 1. User 7 is barred by loginTel 0. A right password opens the company
 * choice, and for users other than 1 it also removes that user's lock rows. A plain stored
 * password is replaced by its hash only when the login succeeds. An empty stored password opens
 * the password screen instead of letting the user in.
 */
#include "access/change_company.h"
#include "access/change_password.h"
#include "access/login.h"
#include "core/entry_filters.h"
#include "core/passwords.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "fixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

namespace {
// The tests compare these texts whole, trailing blanks included, so a change to a message text
// must be made here too.
const QString kUnknown = QStringLiteral("Invalid User Name    ");
const QString kWrongPassword = QStringLiteral("Invalid Password.   ");
const QString kDenied = QStringLiteral("Login Denied!.... Please Contact System Administrator.   ");
const QString kNoPassword = QStringLiteral("Your account has no password yet. Please set one now.");
const QString kChanged = QStringLiteral("Your password has been changed succssfully.   ");
}  // namespace

// Each test starts with the program connected and the three users of SetUp in place, and no
// session open.
class LoginTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::connectProgram();
        // User 1 is treated apart: it keeps its lock rows, gets no user type, and a wrong password
        // empties its box.
        fx::addUser({.id = 1, .name = QStringLiteral("admin"), .password = QStringLiteral("adminpw"), .group = 1});
        fx::addUser({.id = 18, .name = QStringLiteral("clerk"), .password = QStringLiteral("clerkpw"), .type = 1});
        // loginTel 0 bars the auditor: the right password still ends in kDenied.
        fx::addUser({.id = 7, .name = QStringLiteral("auditor"), .password = QStringLiteral("auditpw"), .loginTel = 0});
        // One lock row for users 1 and 7 and two for user 18, so lockRows shows whose rows a login
        // removed: after the clerk logs in, 18 has 0 while 1 and 7 still have 1.
        fx::exec(QStringLiteral("INSERT INTO fy_current.acc_lockmaster (user_id) VALUES (1), (18), (18), (7)"));
    }

    // The login screen, shown through the screens registry so that find can see it later.
    frmLogin* open() { return screens::show<frmLogin>(); }

    // Types the entries and presses Enter in the password box, as a person does.
    frmLogin* login(const QString& name, const QString& password)
    {
        frmLogin* screen = open();
        screen->TxtUserName->setText(name);
        // Enter in the name box only moves on to the password, so the password is set after it and
        // its Enter does the login.
        QTest::keyClick(screen->TxtUserName, Qt::Key_Return);
        screen->TxtPassword->setText(password);
        QTest::keyClick(screen->TxtPassword, Qt::Key_Return);
        return screen;
    }

    // How many lock rows the user has, by a direct count on the table.
    int lockRows(int userId)
    {
        return fx::count(QStringLiteral("SELECT COUNT(*) FROM fy_current.acc_lockmaster WHERE user_id=?"), {userId});
    }
};

// The name saved by the last good login fills the name box; the password box hides its text, and
// the buttons keep their & accelerators.
TEST_F(LoginTest, OpensWithTheLastUserName)
{
    settings::setLastUserName(QStringLiteral("clerk"));
    frmLogin* screen = open();
    EXPECT_EQ(screen->TxtUserName->text(), QStringLiteral("clerk"));
    EXPECT_EQ(screen->TxtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(screen->CmOk->text(), QStringLiteral("&OK"));
    EXPECT_EQ(screen->CmExit->text(), QStringLiteral("E&xit"));
}

// Esc, which closes other screens, leaves the login alone: ending the
// program is the Exit button's.
TEST_F(LoginTest, EscNeitherClosesTheLoginNorEndsTheProgram)
{
    frmLogin* screen = open();
    QTest::keyClick(screen->TxtPassword, Qt::Key_Escape);
    // Deferred deletes run first, so a close made through deleteLater would show as find returning
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmLogin>(), screen);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(ui().ended);
}

// An accepted administrator reaches the company choice, and the login screen is gone once its
// deferred delete runs.
TEST_F(LoginTest, AdministratorReachesTheCompanyChoice)
{
    login(QStringLiteral("admin"), QStringLiteral("adminpw"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_NE(screens::find<frmChangeCompany>(), nullptr);
    // The login screen is deleted later, so it leaves the registry only after the posted deletes
    // have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmLogin>(), nullptr);
    const auto& s = session();
    EXPECT_EQ(s.userId, QStringLiteral("1"));
    EXPECT_EQ(s.userName, QStringLiteral("admin"));
    EXPECT_EQ(s.userGroupCode, QStringLiteral("1"));
    EXPECT_EQ(s.openRecordKey, QStringLiteral("0"));
    EXPECT_EQ(settings::lastUserName(), QStringLiteral("admin"));
    // User 1 keeps his lock rows and gets no user type.
    EXPECT_EQ(lockRows(1), 1);
    EXPECT_FALSE(s.userType);
}

// Only the logged-in user's lock rows go: user 18 drops from 2 to 0 while users 7 and 1 keep
// theirs.
TEST_F(LoginTest, OtherUserLosesLockRowsAndGetsUserType)
{
    login(QStringLiteral("clerk"), QStringLiteral("clerkpw"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_NE(screens::find<frmChangeCompany>(), nullptr);
    EXPECT_EQ(session().userId, QStringLiteral("18"));
    EXPECT_TRUE(session().userType);
    EXPECT_EQ(lockRows(18), 0);
    EXPECT_EQ(lockRows(7), 1);
    EXPECT_EQ(lockRows(1), 1);
}

// Blanks around the name and the password do not stop the match, yet the session and the settings
// keep the name exactly as typed, blanks and all.
TEST_F(LoginTest, NameWithBlanksIsFoundButKeptAsTyped)
{
    login(QStringLiteral("  clerk "), QStringLiteral(" clerkpw  "));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(session().userName, QStringLiteral("  clerk "));
    EXPECT_EQ(settings::lastUserName(), QStringLiteral("  clerk "));
}

// An unknown name gets an Information message; no session starts and the login screen stays.
TEST_F(LoginTest, UnknownUserMovesToThePassword)
{
    frmLogin* screen = login(QStringLiteral("nobody"), QStringLiteral("x"));
    EXPECT_EQ(ui().onlyMessage(), kUnknown);
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(session().userId.isEmpty());
}

// The match is case-sensitive: "ADMINPW" is refused. For user 1 the box is emptied and no last
// user name is saved.
TEST_F(LoginTest, WrongPasswordOfUserOneEmptiesTheBox)
{
    frmLogin* screen = login(QStringLiteral("admin"), QStringLiteral("ADMINPW"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, kWrongPassword);
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Information);
    EXPECT_TRUE(screen->TxtPassword->text().isEmpty());
    EXPECT_TRUE(session().userId.isEmpty());
    EXPECT_TRUE(settings::lastUserName().isEmpty());
}

// For other users the wrong password gets a Critical icon, the box keeps what was typed, and both
// of user 18's lock rows stay.
TEST_F(LoginTest, WrongPasswordOfOtherUserKeepsTheBox)
{
    frmLogin* screen = login(QStringLiteral("clerk"), QStringLiteral("wrong"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, kWrongPassword);
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(screen->TxtPassword->text(), QStringLiteral("wrong"));
    EXPECT_EQ(lockRows(18), 2);
}

// A barred user keeps both entries and its lock row, and no name is saved.
TEST_F(LoginTest, RefusedUserIsDeniedAndMayTryAgain)
{
    frmLogin* screen = login(QStringLiteral("auditor"), QStringLiteral("auditpw"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, kDenied);
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(screen->TxtUserName->text(), QStringLiteral("auditor"));
    EXPECT_EQ(screen->TxtPassword->text(), QStringLiteral("auditpw"));
    EXPECT_EQ(lockRows(7), 1);
    EXPECT_TRUE(settings::lastUserName().isEmpty());

    // Any number of tries.
    screen->TxtUserName->setText(QStringLiteral("clerk"));
    screen->TxtPassword->setText(QStringLiteral("clerkpw"));
    QTest::mouseClick(screen->CmOk, Qt::LeftButton);
    // Still one message: the second try, with the clerk's entries and the OK button, adds none and
    // opens the company choice.
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_NE(screens::find<frmChangeCompany>(), nullptr);
}

// loginTel 0 bars the administrator too.
TEST_F(LoginTest, RefusedAdministratorIsDenied)
{
    fx::exec(QStringLiteral("UPDATE corvina.userdetails SET user_login_tel=0 WHERE user_id=1"));
    login(QStringLiteral("admin"), QStringLiteral("adminpw"));
    EXPECT_EQ(ui().onlyMessage(), kDenied);
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);
}

// A quote and a backslash in the name must reach the lookup as plain characters.
TEST_F(LoginTest, QuoteAndBackslashInTheNameFindOnlyTheirRow)
{
    fx::addUser({.id = 30, .name = QStringLiteral("o'neil\\x"), .password = QStringLiteral("pw")});
    login(QStringLiteral("o'neil\\x"), QStringLiteral("pw"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(session().userId, QStringLiteral("30"));

    // Screens, session and connection start over between the two logins, as at program start.
    screens::destroyAll();
    resetSession();
    fx::connectProgram();
    ui().reset();
    // This name would match every row if it were pasted into the query text; it must find none.
    login(QStringLiteral("x' OR '1'='1"), QStringLiteral("pw"));
    EXPECT_EQ(ui().onlyMessage(), kUnknown);
    // Three users from SetUp plus user 30: the login added and removed no row.
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.userdetails")), 4);
}

// hashed = false stores the password as plain text; after one good login the column holds a hash
// that accepts "old pw" and only it.
TEST_F(LoginTest, PlainPasswordIsAcceptedOnceAndReplacedByItsHash)
{
    fx::addUser({.id = 40, .name = QStringLiteral("legacy"), .password = QStringLiteral("old pw"), .hashed = false});
    login(QStringLiteral("legacy"), QStringLiteral("old pw"));
    EXPECT_TRUE(ui().messages.empty());
    const QString stored = fx::scalar(QStringLiteral("SELECT user_password FROM corvina.userdetails WHERE user_id=40"));
    EXPECT_TRUE(passwords::isHash(stored));
    EXPECT_EQ(passwords::verify(stored, QStringLiteral("old pw")), passwords::Check::Right);
    EXPECT_EQ(passwords::verify(stored, QStringLiteral("other")), passwords::Check::Wrong);
}

// Enter in an empty name box gives no message and puts the focus on the password.
TEST_F(LoginTest, EnterInTheNameMovesOnEvenWhenEmpty)
{
    frmLogin* screen = open();
    // focusWidget reports only the active window's focus, so the screen is activated first and the
    // test stops if it cannot be.
    ASSERT_TRUE(fx::activate(screen));
    screen->TxtUserName->clear();
    screen->TxtUserName->setFocus();
    QTest::keyClick(screen->TxtUserName, Qt::Key_Return);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(QApplication::focusWidget(), screen->TxtPassword);
}

// The Exit button is the one way the login ends the program.
TEST_F(LoginTest, ExitEndsTheProgram)
{
    frmLogin* screen = open();
    QTest::mouseClick(screen->CmExit, Qt::LeftButton);
    EXPECT_TRUE(ui().ended);
}

// With the lock table renamed, the login's work on it fails. The error is shown once, naming the
// table, and the login screen stays.
TEST_F(LoginTest, UnexpectedDatabaseErrorIsShownAndTheProgramGoesOn)
{
    fx::exec(QStringLiteral("RENAME TABLE fy_current.acc_lockmaster TO fy_current.acc_lockmaster_gone"));
    frmLogin* screen = open();
    screen->TxtUserName->setText(QStringLiteral("clerk"));
    screen->TxtPassword->setText(QStringLiteral("clerkpw"));
    QTest::mouseClick(screen->CmOk, Qt::LeftButton);
    // The table gets its name back before any check, so it is restored even when an assertion
    // below stops the test.
    fx::exec(QStringLiteral("RENAME TABLE fy_current.acc_lockmaster_gone TO fy_current.acc_lockmaster"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Information);
    EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("acc_lockmaster"))) << ui().messages[0].text.toStdString();
    EXPECT_FALSE(ui().ended);
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);
    EXPECT_TRUE(screen->isVisible());
}

// userId 1 is the administrator of SetUp; loginTel 0 bars the user and 1 lets it in.
struct RehashCase {
    const char* name;
    int userId;
    int loginTel;
};

class PlainPasswordAtLogin : public LoginTest, public ::testing::WithParamInterface<RehashCase> {};

TEST_P(PlainPasswordAtLogin, IsReplacedByItsHashOnlyWhenTheLoginSucceeds)
{
    const RehashCase& c = GetParam();
    const QString name = QStringLiteral("legacy%1").arg(c.userId);
    // User 1 already exists, so its row is changed rather than added, with the plain "old pw"
    // written straight into the column.
    if (c.userId == 1) {
        fx::exec(QStringLiteral("UPDATE corvina.userdetails SET user_name=?, user_password='old pw', user_login_tel=? "
                                "WHERE user_id=1"),
                 {name, c.loginTel});
    } else {
        fx::addUser({.id = c.userId, .name = name, .password = QStringLiteral("old pw"), .hashed = false,
                     .loginTel = c.loginTel});
    }
    login(name, QStringLiteral("old pw"));
    const QString stored =
        fx::scalar(QStringLiteral("SELECT user_password FROM corvina.userdetails WHERE user_id=?"), {c.userId});
    // Only an accepted login replaces the plain text; a barred one leaves "old pw" as stored.
    if (c.loginTel == 1) {
        EXPECT_TRUE(ui().messages.empty());
        EXPECT_NE(screens::find<frmChangeCompany>(), nullptr);
        EXPECT_TRUE(passwords::isHash(stored)) << stored.toStdString();
        EXPECT_EQ(passwords::verify(stored, QStringLiteral("old pw")), passwords::Check::Right);
    } else {
        EXPECT_EQ(ui().onlyMessage(), kDenied);
        EXPECT_EQ(stored, QStringLiteral("old pw"));
    }
}

// Each outcome is tried for the administrator and for another user, since the login handles user 1
// apart.
INSTANTIATE_TEST_SUITE_P(Users, PlainPasswordAtLogin,
                         ::testing::Values(RehashCase{"RefusedUser", 41, 0}, RehashCase{"RefusedAdministrator", 1, 0},
                                           RehashCase{"AcceptedUser", 42, 1},
                                           RehashCase{"AcceptedAdministrator", 1, 1}),
                         [](const ::testing::TestParamInfo<RehashCase>& info) { return std::string(info.param.name); });

// The password box shows one star for each character typed, while text() keeps what was typed.
TEST_F(LoginTest, PasswordIsShownAsStars)
{
    frmLogin* screen = open();
    ASSERT_TRUE(fx::activate(screen));
    screen->TxtPassword->setFocus();
    QTest::keyClicks(screen->TxtPassword, QStringLiteral("abc"));
    EXPECT_EQ(screen->TxtPassword->text(), QStringLiteral("abc"));
    EXPECT_EQ(screen->TxtPassword->displayText(), QStringLiteral("***"));
    // The style's mask character is '*' here, so the stars come from the style's hint.
    EXPECT_EQ(screen->TxtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                      screen->TxtPassword),
              '*');
    // The user name stays readable.
    screen->TxtUserName->setText(QStringLiteral("clerk"));
    EXPECT_EQ(screen->TxtUserName->displayText(), QStringLiteral("clerk"));
}

// Pasted text longer than a column is cut to the column's size in characters, and what is left is
// still looked up.
TEST_F(LoginTest, PastedEmojisStopAtTheColumnSizesAndAreLookedUp)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    frmLogin* screen = open();
    ASSERT_TRUE(fx::activate(screen));
    struct Box {
        QLineEdit* box;
        const char* column;
    };
    for (const Box& b : {Box{screen->TxtUserName, "user_name"}, Box{screen->TxtPassword, "user_password"}}) {
        // Each box is checked against its column's own size, read from the server's schema.
        const int size = fx::count(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                                                  "WHERE TABLE_SCHEMA='corvina' AND TABLE_NAME='userdetails' AND "
                                                  "COLUMN_NAME=?"),
                                   {QString::fromLatin1(b.column)});
        ASSERT_GT(size, 0) << b.column;
        b.box->setFocus();
        b.box->selectAll();
        // Ten more than fit, pasted over a full selection: with a size of 50, 60 are pasted and 50
        // stay.
        QGuiApplication::clipboard()->setText(smile.repeated(size + 10));
        QTest::keyClick(b.box, Qt::Key_V, Qt::ControlModifier);
        // The box counts whole characters, not UTF-16 units, so the cut never splits a character.
        // The validity check below confirms it.
        EXPECT_EQ(b.box->text(), smile.repeated(size)) << b.column;
        // One more, typed, is refused.
        QTest::sendKeyEvent(QTest::Click, b.box, Qt::Key_unknown, smile, Qt::NoModifier);
        EXPECT_EQ(characterCount(b.box->text()), size) << b.column;
        EXPECT_TRUE(b.box->text().isValidUtf16()) << b.column;
    }
    // No user has the pasted name, so the lookup gives kUnknown.
    QTest::keyClick(screen->TxtPassword, Qt::Key_Return);
    EXPECT_EQ(ui().onlyMessage(), kUnknown);

    // A name of whole characters is found like any other.
    fx::addUser({.id = 50, .name = smile.repeated(50), .password = QStringLiteral("pw")});
    ui().reset();
    screen->TxtPassword->setText(QStringLiteral("pw"));
    QTest::keyClick(screen->TxtPassword, Qt::Key_Return);
    EXPECT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();
    EXPECT_EQ(session().userId, QStringLiteral("50"));
}

// hashed picks how the empty password is stored; typed is what the user enters.
struct NoPasswordCase {
    const char* name;
    int userId;
    bool hashed;     // the hash of the empty text, or the empty text as typed
    const char* typed;
};
// Googletest prints the case by its name in failure output instead of dumping its bytes.
void PrintTo(const NoPasswordCase& c, std::ostream* out) { *out << c.name; }

class LoginWithoutPassword : public LoginTest, public ::testing::WithParamInterface<NoPasswordCase> {
protected:
    // The password column as it stands now, read directly from the table.
    static QString stored(int userId)
    {
        return fx::scalar(QStringLiteral("SELECT user_password FROM corvina.userdetails WHERE user_id=?"), {userId});
    }
};

TEST_P(LoginWithoutPassword, NeverEntersAndIsAskedToSetOne)
{
    const NoPasswordCase& c = GetParam();
    // empty is the stored form, and it must be unchanged after the login.
    const QString empty = c.hashed ? passwords::hash(QString()) : QString();
    fx::exec(QStringLiteral("UPDATE corvina.userdetails SET user_password=? WHERE user_id=?"), {empty, c.userId});
    const QString name = c.userId == 1 ? QStringLiteral("admin") : QStringLiteral("clerk");
    // The name is typed in capitals, yet the password screen shows the name as stored.
    frmLogin* screen = login(name.toUpper(), QString::fromLatin1(c.typed));

    EXPECT_EQ(ui().onlyMessage(), kNoPassword);
    EXPECT_EQ(ui().messages.at(0).icon, MessageIcon::Information);
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);
    EXPECT_TRUE(session().userId.isEmpty());
    EXPECT_TRUE(session().userName.isEmpty());
    EXPECT_TRUE(settings::lastUserName().isEmpty());
    // No lock row is removed: user 1 keeps its one and user 18 its two, as after a refused login.
    EXPECT_EQ(lockRows(c.userId), c.userId == 1 ? 1 : 2);
    EXPECT_EQ(stored(c.userId), empty);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->TxtPassword->text().isEmpty());

    // The password screen, for this user as stored, with nothing to type as the current password.
    frmChangePassword* choose = screens::find<frmChangePassword>();
    ASSERT_NE(choose, nullptr);
    EXPECT_TRUE(choose->isVisible());
    EXPECT_EQ(choose->LbUserName->text(), name);
    EXPECT_FALSE(choose->TxCurPwd->isEnabled());
    EXPECT_TRUE(choose->TxNewPwd->isEnabled());
}

// BlanksTyped shows that three blanks typed against the hash of the empty text count as no
// password.
INSTANTIATE_TEST_SUITE_P(Users, LoginWithoutPassword,
                         ::testing::Values(NoPasswordCase{"HashOfTheEmptyText", 18, true, ""},
                                           NoPasswordCase{"EmptyTextAsTyped", 18, false, ""},
                                           NoPasswordCase{"BlanksTyped", 18, true, "   "},
                                           NoPasswordCase{"AdministratorHashOfTheEmptyText", 1, true, ""},
                                           NoPasswordCase{"AdministratorEmptyTextAsTyped", 1, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bar is checked before the empty password: the auditor gets kDenied and no password screen.
TEST_F(LoginTest, BarredUserWithoutPasswordIsDeniedNotAsked)
{
    fx::exec(QStringLiteral("UPDATE corvina.userdetails SET user_password='' WHERE user_id=7"));
    login(QStringLiteral("auditor"), QString());
    EXPECT_EQ(ui().onlyMessage(), kDenied);
    EXPECT_EQ(screens::find<frmChangePassword>(), nullptr);
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);
}

// The password screen asks for no current password, so the new-password box gets the focus.
TEST_F(LoginTest, UserWithoutPasswordSetsOneAndThenLogsInWithIt)
{
    fx::exec(QStringLiteral("UPDATE corvina.userdetails SET user_password=? WHERE user_id=18"),
             {passwords::hash(QString())});
    login(QStringLiteral("clerk"), QString());
    ASSERT_EQ(ui().onlyMessage(), kNoPassword);
    ui().reset();
    frmChangePassword* choose = screens::find<frmChangePassword>();
    ASSERT_NE(choose, nullptr);
    ASSERT_TRUE(fx::activate(choose));
    EXPECT_EQ(QApplication::focusWidget(), choose->TxNewPwd);

    // Nothing typed: refused, nothing stored.
    QTest::keyClick(choose->TxNewPwd, Qt::Key_Return);
    QTest::keyClick(choose->TxConfirmPwd, Qt::Key_Return);
    QTest::keyClick(choose->CmAccept, Qt::Key_Return);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please enter a password."));
    EXPECT_EQ(QApplication::focusWidget(), choose->TxNewPwd);
    // Still the hash of the empty text: the refusal stored nothing.
    EXPECT_EQ(passwords::verify(fx::scalar(QStringLiteral("SELECT user_password FROM corvina.userdetails WHERE "
                                                          "user_id=18")),
                                QString()),
              passwords::Check::Right);
    ui().reset();

    QTest::keyClicks(choose->TxNewPwd, QStringLiteral("n3w pass"));
    QTest::keyClick(choose->TxNewPwd, Qt::Key_Return);
    QTest::keyClicks(choose->TxConfirmPwd, QStringLiteral("n3w pass"));
    QTest::keyClick(choose->TxConfirmPwd, Qt::Key_Return);
    QTest::keyClick(choose->CmAccept, Qt::Key_Return);
    EXPECT_EQ(ui().onlyMessage(), kChanged);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmChangePassword>(), nullptr);
    const QString stored = fx::scalar(QStringLiteral("SELECT user_password FROM corvina.userdetails WHERE user_id=18"));
    EXPECT_EQ(passwords::verify(stored, QStringLiteral("n3w pass")), passwords::Check::Right);
    // modified_by is the user's own id, 18, though no session was ever opened.
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT modified_by FROM corvina.userdetails WHERE user_id=18")),
              QStringLiteral("18"));
    EXPECT_TRUE(session().userId.isEmpty());
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);
    ui().reset();

    // The empty password is gone; the new one lets the user in.
    login(QStringLiteral("clerk"), QString());
    EXPECT_EQ(ui().onlyMessage(), kWrongPassword);
    ui().reset();
    login(QStringLiteral("clerk"), QStringLiteral("n3w pass"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_NE(screens::find<frmChangeCompany>(), nullptr);
    EXPECT_EQ(session().userId, QStringLiteral("18"));
}

// The admin's good login closes the clerk's password screen. The clerk's stored password stays the
// empty text.
TEST_F(LoginTest, AnotherUsersLoginClosesAPasswordChoiceLeftOpen)
{
    fx::exec(QStringLiteral("UPDATE corvina.userdetails SET user_password='' WHERE user_id=18"));
    login(QStringLiteral("clerk"), QString());
    ASSERT_NE(screens::find<frmChangePassword>(), nullptr);
    ui().reset();
    login(QStringLiteral("admin"), QStringLiteral("adminpw"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_NE(screens::find<frmChangeCompany>(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmChangePassword>(), nullptr);
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT user_password FROM corvina.userdetails WHERE user_id=18")), QString());
}
