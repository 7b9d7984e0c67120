#include "access/change_company.h"
#include "access/login.h"
#include "core/passwords.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "fixtures.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
const QString kUnknown = QStringLiteral("Invalid User Name    ");
const QString kWrongPassword = QStringLiteral("Invalid Password.   ");
const QString kDenied = QStringLiteral("Login Denied!.... Please Contact System Administrator.   ");
}  // namespace

class LoginTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::connectProgram();
        fx::addUser({.id = 1, .name = QStringLiteral("admin"), .password = QStringLiteral("adminpw"), .group = 1});
        fx::addUser({.id = 18, .name = QStringLiteral("clerk"), .password = QStringLiteral("clerkpw"), .type = 1});
        fx::addUser({.id = 7, .name = QStringLiteral("auditor"), .password = QStringLiteral("auditpw"), .loginTel = 0});
        fx::exec(QStringLiteral("INSERT INTO fy_current.acc_lockmaster (user_id) VALUES (1), (18), (18), (7)"));
    }

    frmLogin* open() { return screens::show<frmLogin>(); }

    // Types the entries and presses Enter in the password box, as a person does.
    frmLogin* login(const QString& name, const QString& password)
    {
        frmLogin* screen = open();
        screen->TxtUserName->setText(name);
        QTest::keyClick(screen->TxtUserName, Qt::Key_Return);
        screen->TxtPassword->setText(password);
        QTest::keyClick(screen->TxtPassword, Qt::Key_Return);
        return screen;
    }

    int lockRows(int userId)
    {
        return fx::count(QStringLiteral("SELECT COUNT(*) FROM fy_current.acc_lockmaster WHERE user_id=?"), {userId});
    }
};

TEST_F(LoginTest, OpensWithTheLastUserName)
{
    settings::setLastUserName(QStringLiteral("clerk"));
    frmLogin* screen = open();
    EXPECT_EQ(screen->TxtUserName->text(), QStringLiteral("clerk"));
    EXPECT_EQ(screen->TxtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(screen->CmOk->text(), QStringLiteral("&OK"));
    EXPECT_EQ(screen->CmExit->text(), QStringLiteral("E&xit"));
}

TEST_F(LoginTest, AdministratorReachesTheCompanyChoice)
{
    login(QStringLiteral("admin"), QStringLiteral("adminpw"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_NE(screens::find<frmChangeCompany>(), nullptr);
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

TEST_F(LoginTest, NameWithBlanksIsFoundButKeptAsTyped)
{
    login(QStringLiteral("  clerk "), QStringLiteral(" clerkpw  "));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(session().userName, QStringLiteral("  clerk "));
    EXPECT_EQ(settings::lastUserName(), QStringLiteral("  clerk "));
}

TEST_F(LoginTest, UnknownUserMovesToThePassword)
{
    frmLogin* screen = login(QStringLiteral("nobody"), QStringLiteral("x"));
    EXPECT_EQ(ui().onlyMessage(), kUnknown);
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(session().userId.isEmpty());
}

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

TEST_F(LoginTest, WrongPasswordOfOtherUserKeepsTheBox)
{
    frmLogin* screen = login(QStringLiteral("clerk"), QStringLiteral("wrong"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text, kWrongPassword);
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(screen->TxtPassword->text(), QStringLiteral("wrong"));
    EXPECT_EQ(lockRows(18), 2);
}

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
    EXPECT_EQ(ui().messages.size(), 1u);
    EXPECT_NE(screens::find<frmChangeCompany>(), nullptr);
}

TEST_F(LoginTest, RefusedAdministratorIsDenied)
{
    fx::exec(QStringLiteral("UPDATE corvina.userdetails SET user_login_tel=0 WHERE user_id=1"));
    login(QStringLiteral("admin"), QStringLiteral("adminpw"));
    EXPECT_EQ(ui().onlyMessage(), kDenied);
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);
}

TEST_F(LoginTest, QuoteAndBackslashInTheNameFindOnlyTheirRow)
{
    fx::addUser({.id = 30, .name = QStringLiteral("o'neil\\x"), .password = QStringLiteral("pw")});
    login(QStringLiteral("o'neil\\x"), QStringLiteral("pw"));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(session().userId, QStringLiteral("30"));

    screens::destroyAll();
    resetSession();
    fx::connectProgram();
    ui().reset();
    login(QStringLiteral("x' OR '1'='1"), QStringLiteral("pw"));
    EXPECT_EQ(ui().onlyMessage(), kUnknown);
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.userdetails")), 4);
}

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

TEST_F(LoginTest, EnterInTheNameMovesOnEvenWhenEmpty)
{
    frmLogin* screen = open();
    ASSERT_TRUE(fx::activate(screen));
    screen->TxtUserName->clear();
    screen->TxtUserName->setFocus();
    QTest::keyClick(screen->TxtUserName, Qt::Key_Return);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(QApplication::focusWidget(), screen->TxtPassword);
}

TEST_F(LoginTest, ExitEndsTheProgram)
{
    frmLogin* screen = open();
    QTest::mouseClick(screen->CmExit, Qt::LeftButton);
    EXPECT_TRUE(ui().ended);
}

TEST_F(LoginTest, UnexpectedDatabaseErrorIsShownAndTheProgramGoesOn)
{
    fx::exec(QStringLiteral("RENAME TABLE fy_current.acc_lockmaster TO fy_current.acc_lockmaster_gone"));
    frmLogin* screen = open();
    screen->TxtUserName->setText(QStringLiteral("clerk"));
    screen->TxtPassword->setText(QStringLiteral("clerkpw"));
    QTest::mouseClick(screen->CmOk, Qt::LeftButton);
    fx::exec(QStringLiteral("RENAME TABLE fy_current.acc_lockmaster_gone TO fy_current.acc_lockmaster"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Information);
    EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("acc_lockmaster"))) << ui().messages[0].text.toStdString();
    EXPECT_FALSE(ui().ended);
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);
    EXPECT_TRUE(screen->isVisible());
}
