/*
 * Tests for the change-password screen drive frmChangePassword against the fixture database and
 * the scripted UI. Each test starts with user 18 "clerk" in session and an admin (id 1) also
 * stored. It types into the three password boxes, presses Accept or Close by key, then checks the
 * one message shown, the user's userdetails row and whether the screen is still open. Accepted and
 * refused inputs are table-driven through parameterised suites named from each case's name field.
 */
#include "access/change_password.h"
#include "access/main_window.h"
#include "core/passwords.h"
#include "core/session_context.h"
#include "core/settings.h"
#include "fixtures.h"

#include <QApplication>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

namespace {
// Compared character for character, trailing blanks included, against the only message the screen
// shows after a save.
const QString kChanged = QStringLiteral("Your password has been changed succssfully.   ");

QString storedPassword(int userId)
{
    // Returns the raw column, hash or plain text, so tests can ask passwords::isHash and
    // passwords::verify about exactly what was written.
    return fx::scalar(QStringLiteral("SELECT user_password FROM corvina.userdetails WHERE user_id=?"), {userId});
}
}  // namespace

class ChangePasswordTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addUser({.id = 1, .name = QStringLiteral("admin"), .password = QStringLiteral("adminpw"), .group = 1});
        fx::addUser({});  // clerk, 18, "secret"
        // The screen's user label comes from this setting, not from the session, which is why it
        // is set to the session user here.
        settings::setLastUserName(QStringLiteral("clerk"));
        // Session user 18 is who a save must change; LastLoginOfAnotherUserChangesNoPassword
        // relies on the setting and the session being able to differ.
        fx::enterSession(18, QStringLiteral("clerk"));
    }

    frmChangePassword* open() { return screens::show<frmChangePassword>(); }

    // Types the three passwords and presses Accept with Enter.
    frmChangePassword* change(const QString& current, const QString& newPassword, const QString& confirmation)
    {
        frmChangePassword* screen = open();
        screen->TxCurPwd->setText(current);
        screen->TxNewPwd->setText(newPassword);
        screen->TxConfirmPwd->setText(confirmation);
        // Return on the focused Accept button presses it, as the Enter test confirms by saving
        // only on this key.
        QTest::keyClick(screen->CmAccept, Qt::Key_Return);
        return screen;
    }

    static bool isOpen()
    {
        // Flushing deferred deletes first means a screen already queued for deletion by its close
        // no longer counts as open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return screens::find<frmChangePassword>() != nullptr;
    }
};

TEST_F(ChangePasswordTest, OpensWithTheLastUserAndMaskedBoxes)
{
    // The label shows the name exactly as stored, blanks and all: " clerk " stays " clerk ".
    settings::setLastUserName(QStringLiteral(" clerk "));
    frmChangePassword* screen = open();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Change Password"));
    EXPECT_EQ(screen->LbUserName->text(), QStringLiteral(" clerk "));
    EXPECT_EQ(screen->CmAccept->text(), QStringLiteral("&Accept - F5"));
    EXPECT_EQ(screen->CmClose->text(), QStringLiteral("Close - F9"));
    for (QLineEdit* box : {screen->TxCurPwd, screen->TxNewPwd, screen->TxConfirmPwd}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        EXPECT_EQ(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), 0x25CF);
    }
}

TEST_F(ChangePasswordTest, NewPasswordIsStoredAsAHashAndTheScreenCloses)
{
    change(QStringLiteral("secret"), QStringLiteral("n3w-pass"), QStringLiteral("n3w-pass"));
    EXPECT_EQ(ui().onlyMessage(), kChanged);
    const QString stored = storedPassword(18);
    EXPECT_TRUE(passwords::isHash(stored)) << stored.toStdString();
    EXPECT_EQ(passwords::verify(stored, QStringLiteral("n3w-pass")), passwords::Check::Right);
    EXPECT_EQ(passwords::verify(stored, QStringLiteral("secret")), passwords::Check::Wrong);
    // One query checks both who and when: the row must read "18/" followed by today's date as
    // yyyy-MM-dd.
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT CONCAT(modified_by,'/',modified_date) FROM corvina.userdetails WHERE "
                                        "user_id=18")),
              QStringLiteral("18/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The other user's password is untouched.
    EXPECT_EQ(passwords::verify(storedPassword(1), QStringLiteral("adminpw")), passwords::Check::Right);
    EXPECT_FALSE(isOpen());
}

struct AcceptedCase {
    const char* name;
    const char* current;
    const char* newPassword;
    const char* confirmation;
    const char* stored;     // what the new password must verify as
    bool plainBefore;       // the old password still kept as typed
};
// Makes gtest print a failing parameter as its case name instead of a byte dump of the struct.
void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << c.name; }

class ChangePasswordAccepted : public ChangePasswordTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(ChangePasswordAccepted, StoresTheTrimmedNewPasswordHashed)
{
    const AcceptedCase& c = GetParam();
    if (c.plainBefore)
        fx::exec(QStringLiteral("UPDATE corvina.userdetails SET user_password='secret' WHERE user_id=18"));
    change(QString::fromLatin1(c.current), QString::fromLatin1(c.newPassword), QString::fromLatin1(c.confirmation));
    EXPECT_EQ(ui().onlyMessage(), kChanged);
    const QString stored = storedPassword(18);
    EXPECT_TRUE(passwords::isHash(stored)) << stored.toStdString();
    EXPECT_EQ(passwords::verify(stored, QString::fromLatin1(c.stored)), passwords::Check::Right);
    // The old password must stop working once the new hash is written.
    EXPECT_EQ(passwords::verify(stored, QStringLiteral("secret")), passwords::Check::Wrong);
    EXPECT_FALSE(isOpen());
}

// Each instance is named by its name field, e.g.
// ChangePasswordCases/ChangePasswordAccepted.StoresTheTrimmedNewPasswordHashed/BlanksAroundEveryBox.
// There " n3w" and "n3w   " both trim to "n3w", so they match and the stored hash verifies "n3w".
INSTANTIATE_TEST_SUITE_P(ChangePasswordCases, ChangePasswordAccepted,
    ::testing::Values(AcceptedCase{"BlanksAroundEveryBox", "  secret ", " n3w", "n3w   ", "n3w", false},
                      AcceptedCase{"OldPasswordKeptAsTyped", "secret", "n3w", "n3w", "n3w", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* current;
    const char* newPassword;
    const char* confirmation;
    const char* message;
    // objectName of the widget expected to hold focus after the refusal.
    const char* focus;
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class ChangePasswordRefused : public ChangePasswordTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ChangePasswordRefused, ChangesNothingAndStaysOpen)
{
    const RefusedCase& c = GetParam();
    frmChangePassword* screen = open();
    // The window must be active for QApplication::focusWidget to report the box the screen moves
    // focus to.
    ASSERT_TRUE(fx::activate(screen));
    change(QString::fromLatin1(c.current), QString::fromLatin1(c.newPassword), QString::fromLatin1(c.confirmation));
    EXPECT_EQ(ui().onlyMessage(), QString::fromLatin1(c.message));
    EXPECT_EQ(ui().messages.at(0).icon, MessageIcon::Information);
    EXPECT_EQ(passwords::verify(storedPassword(18), QStringLiteral("secret")), passwords::Check::Right);
    // No row at all gained a modified_by, so no user's row was updated, not only user 18's.
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.userdetails WHERE modified_by IS NOT NULL")), 0);
    ASSERT_TRUE(isOpen());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
}

// The cases fix the order of checks. EmptyNewButConfirmed ("" against "n3w") gets the empty
// message, not the mismatch, so an empty new password is tested before matching. "   " and " "
// both trim to empty. "Secret" fails, so the current password is compared case-sensitively.
INSTANTIATE_TEST_SUITE_P(ChangePasswordCases, ChangePasswordRefused,
    ::testing::Values(RefusedCase{"Mismatch", "secret", "n3w", "n3W", "Password not matching.   ", "TxConfirmPwd"},
                      // The confirmation is compared first, even with a wrong current password.
                      RefusedCase{"MismatchBeforeWrongCurrent", "wrong", "a", "b", "Password not matching.   ",
                                  "TxConfirmPwd"},
                      RefusedCase{"WrongCurrent", "Secret", "n3w", "n3w", "Invalid Password.  ", "TxCurPwd"},
                      RefusedCase{"EmptyCurrent", "", "n3w", "n3w", "Invalid Password.  ", "TxCurPwd"},
                      // An empty new password is never stored, confirmed or not.
                      RefusedCase{"EmptyNewPassword", "secret", "", "", "Please enter a password.", "TxNewPwd"},
                      RefusedCase{"BlanksForANewPassword", "secret", "   ", " ", "Please enter a password.", "TxNewPwd"},
                      RefusedCase{"EmptyNewButConfirmed", "secret", "", "n3w", "Please enter a password.", "TxNewPwd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangePasswordTest, LastLoginOfAnotherUserChangesNoPassword)
{
    // The workstation's last login was the administrator's, the session is the clerk's.
    settings::setLastUserName(QStringLiteral("admin"));
    // Even the admin's correct password is refused when the session belongs to another user.
    change(QStringLiteral("adminpw"), QStringLiteral("taken"), QStringLiteral("taken"));
    EXPECT_EQ(ui().onlyMessage(), kNotTheSessionUser);
    EXPECT_EQ(passwords::verify(storedPassword(1), QStringLiteral("adminpw")), passwords::Check::Right);
    EXPECT_EQ(passwords::verify(storedPassword(18), QStringLiteral("secret")), passwords::Check::Right);
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.userdetails WHERE modified_by IS NOT NULL")), 0);
    EXPECT_TRUE(isOpen());
}

TEST_F(ChangePasswordTest, DatabaseFailureIsShownAndNothingChanges)
{
    // The trigger makes every update of userdetails fail inside the database with the given text,
    // so the save's failure path runs.
    fx::exec(QStringLiteral("CREATE TRIGGER corvina.no_password BEFORE UPDATE ON corvina.userdetails FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='passwords locked'"));
    change(QStringLiteral("secret"), QStringLiteral("n3w"), QStringLiteral("n3w"));
    // Dropped before any assertion, so a failed ASSERT cannot leave the trigger behind for later
    // tests.
    fx::exec(QStringLiteral("DROP TRIGGER corvina.no_password"));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("passwords locked"))) << ui().messages[0].text.toStdString();
    EXPECT_EQ(passwords::verify(storedPassword(18), QStringLiteral("secret")), passwords::Check::Right);
    // A failed save must not leave a transaction open on the shared connection.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(isOpen());
}

TEST_F(ChangePasswordTest, EnterMovesThroughTheBoxesToAcceptWithoutPressingIt)
{
    frmChangePassword* screen = open();
    ASSERT_TRUE(fx::activate(screen));
    screen->TxCurPwd->setFocus();
    QTest::keyClicks(screen->TxCurPwd, QStringLiteral("secret"));
    QTest::keyClick(screen->TxCurPwd, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), screen->TxNewPwd);
    QTest::keyClicks(screen->TxNewPwd, QStringLiteral("n3w"));
    // Keypad Enter, sent with KeypadModifier, moves focus just as Return does.
    QTest::keyClick(screen->TxNewPwd, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(QApplication::focusWidget(), screen->TxConfirmPwd);
    QTest::keyClicks(screen->TxConfirmPwd, QStringLiteral("n3w"));
    QTest::keyClick(screen->TxConfirmPwd, Qt::Key_Return);
    // Return in the last box only moves focus to Accept; the checks below show nothing is saved
    // until Accept itself is pressed.
    ASSERT_EQ(QApplication::focusWidget(), screen->CmAccept);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(passwords::verify(storedPassword(18), QStringLiteral("secret")), passwords::Check::Right);
    // The second Enter presses Accept.
    QTest::keyClick(screen->CmAccept, Qt::Key_Return);
    EXPECT_EQ(ui().onlyMessage(), kChanged);
    EXPECT_EQ(passwords::verify(storedPassword(18), QStringLiteral("n3w")), passwords::Check::Right);
}

// The keys the buttons name: Accept - F5 and Close - F9.
TEST_F(ChangePasswordTest, F5AcceptsAndF9Closes)
{
    frmChangePassword* screen = open();
    screen->TxCurPwd->setText(QStringLiteral("secret"));
    screen->TxNewPwd->setText(QStringLiteral("n3w"));
    screen->TxConfirmPwd->setText(QStringLiteral("n3w"));
    // F5 is pressed in a box, not on the button, so the shortcut must work anywhere on the screen.
    QTest::keyClick(screen->TxConfirmPwd, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(), kChanged);
    EXPECT_EQ(passwords::verify(storedPassword(18), QStringLiteral("n3w")), passwords::Check::Right);
    EXPECT_FALSE(isOpen());

    screen = open();
    // With all boxes empty, F9 closes at once; the empty questions list shows no discard prompt
    // was asked.
    QTest::keyClick(screen->TxCurPwd, Qt::Key_F9);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(ui().questions.empty());
}

TEST_F(ChangePasswordTest, FocusEnteringABoxSelectsItsText)
{
    frmChangePassword* screen = open();
    ASSERT_TRUE(fx::activate(screen));
    screen->TxNewPwd->setText(QStringLiteral("abc"));
    screen->TxCurPwd->setFocus();
    // Moving focus into TxNewPwd selects its whole text, so typing replaces "abc" instead of
    // appending to it.
    QTest::keyClick(screen->TxCurPwd, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), screen->TxNewPwd);
    EXPECT_EQ(screen->TxNewPwd->selectedText(), QStringLiteral("abc"));
}

TEST_F(ChangePasswordTest, CloseChangesNothing)
{
    // The mismatch refusal leaves the screen open with text typed; reset clears that message
    // before the close is tested.
    frmChangePassword* screen = change(QStringLiteral("secret"), QStringLiteral("a"), QStringLiteral("b"));
    ui().reset();
    screen->TxConfirmPwd->setText(QStringLiteral("a"));
    // Typed passwords are given up only when the clerk says so.
    ui().answers = {false};
    QTest::keyClick(screen->CmClose, Qt::Key_Return);
    EXPECT_TRUE(isOpen());
    ASSERT_EQ(ui().questions.size(), 1u);
    EXPECT_EQ(ui().questions[0].text, QStringLiteral("Discard the password change?"));
    // Answering yes to the same question closes the screen without saving, even though the boxes
    // now match.
    ui().answers = {true};
    QTest::keyClick(screen->CmClose, Qt::Key_Return);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(passwords::verify(storedPassword(18), QStringLiteral("secret")), passwords::Check::Right);
}

TEST_F(ChangePasswordTest, OpensFromTheToolsMenu)
{
    frmMain* main = screens::show<frmMain>();
    // Triggering the menu action opens the screen, whose label shows "clerk" from the setting made
    // in SetUp.
    main->mnuChangePwd->trigger();
    ASSERT_TRUE(isOpen());
    EXPECT_EQ(screens::find<frmChangePassword>()->LbUserName->text(), QStringLiteral("clerk"));
}
