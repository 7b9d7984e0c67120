/*
 * Builds the login window and decides, from the user's row in corvina.userdetails, whether the
 * typed name and password open a session. The constructor lays out the two boxes and the OK and
 * Exit buttons, and fills the name box with the last user name kept in the settings. In either
 * box, Enter goes through previewKey, which moves focus along or runs checkLogin. checkLogin finds
 * the row and checks the password. It then refuses, asks for a first password, or fills the shared
 * session, replaces a plain password by its hash, and hands over to the company choice before
 * closing itself.
 */
#include "access/login.h"

#include "core/guard.h"

#include "access/change_company.h"
#include "access/change_password.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/entry_filters.h"
#include "core/messages.h"
#include "core/passwords.h"
#include "core/session_context.h"
#include "core/settings.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmLogin::frmLogin()
{
    setWindowTitle(QStringLiteral("Quillbase Ledgerwise"));
    auto* layout = new QGridLayout(this);
    // The heading spans all three grid columns and is drawn bold, two points larger than the label
    // font.
    auto* heading = new QLabel(QStringLiteral("Corvina — telephone accounts"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    heading->setFont(f);
    layout->addWidget(heading, 0, 0, 1, 3);

    // The limits are those of corvina.userdetails: user_name holds 50
    // characters, user_password 255 (a password still kept as typed).
    TxtUserName = makeBox(this, "TxtUserName", 50);
    TxtPassword = makeBox(this, "TxtPassword", 255);
    maskWithStars(TxtPassword);
    auto* userLabel = new QLabel(QStringLiteral("User Name"), this);
    userLabel->setBuddy(TxtUserName);
    auto* passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setBuddy(TxtPassword);
    layout->addWidget(userLabel, 1, 0);
    layout->addWidget(TxtUserName, 1, 1, 1, 2);
    layout->addWidget(passwordLabel, 2, 0);
    layout->addWidget(TxtPassword, 2, 1, 1, 2);

    CmOk = new QPushButton(QStringLiteral("&OK"), this);
    CmOk->setObjectName(QStringLiteral("CmOk"));
    CmExit = new QPushButton(QStringLiteral("E&xit"), this);
    CmExit->setObjectName(QStringLiteral("CmExit"));
    layout->addWidget(CmOk, 3, 1);
    layout->addWidget(CmExit, 3, 2);
    layout->setColumnMinimumWidth(1, 120);
    layout->setColumnMinimumWidth(2, 120);

    // The text of both boxes is selected when they take focus, so typing replaces the old name or
    // password.
    selectAllOnFocus({TxtUserName, TxtPassword});
    // OK runs the login inside guardedSlot. Exit ends the program directly and asks nothing.
    connect(CmOk, &QPushButton::clicked, this, guardedSlot([this] { checkLogin(); }));
    connect(CmExit, &QPushButton::clicked, this, [] { endProgram(); });

    TxtUserName->setText(settings::lastUserName());
    // Focus given to the screen lands in the name box, which already holds the last name used.
    setFocusProxy(TxtUserName);
}

// Only Return and Enter are handled here; false leaves every other key to the screen's usual
// handling. Enter in the name box moves on to the password. Enter in the password box moves focus
// to OK and runs the login, and true marks the key as used.
bool frmLogin::previewKey(QKeyEvent* event, QWidget* target)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (target == TxtUserName) {
        TxtPassword->setFocus();
        return true;
    }
    if (target == TxtPassword) {
        CmOk->setFocus();
        checkLogin();
        return true;
    }
    return false;
}

void frmLogin::refuse()
{
    showCritical(QStringLiteral("Login Denied!.... Please Contact System Administrator.   "));
}

// Nobody enters with an empty password: the user chooses one first, and then
// logs in with it.
void frmLogin::askForFirstPassword(const QString& userId, const QString& userName)
{
    showInfo(kNoPasswordYet);
    TxtPassword->clear();
    TxtPassword->setFocus();
    screens::show<frmChangePassword>()->chooseFirstPassword(userId, userName);
}

void frmLogin::checkLogin()
{
    auto& s = session();
    const QString typedName = TxtUserName->text();
    // The password is trimmed before checking. The name is trimmed only for the lookup, while the
    // name as typed goes into the settings and the session.
    const QString typedPassword = TxtPassword->text().trimmed();

    Recordset rs = db().query(QStringLiteral("Select * from corvina.userdetails Where user_name=?"), {typedName.trimmed()});
    // No row for the name: the message is shown, the name stays, and focus goes to the password
    // box.
    if (rs.eof()) {
        showInfo(QStringLiteral("Invalid User Name    "));
        TxtPassword->setFocus();
        return;
    }
    const QString userId = rs.text(QStringLiteral("user_id"));
    // A user_id of "1", after trimming, marks the administrator.
    const bool isAdministrator = userId.trimmed() == QLatin1String("1");
    const passwords::Check check = passwords::verify(rs.text(QStringLiteral("user_password")), typedPassword);
    // With a wrong password, the administrator gets an information box and an emptied password
    // box. Any other user gets a critical box, and the typed password stays.
    if (check == passwords::Check::Wrong) {
        if (isAdministrator) {
            showInfo(QStringLiteral("Invalid Password.   "));
            TxtPassword->clear();
        } else {
            showCritical(QStringLiteral("Invalid Password.   "));
        }
        TxtPassword->setFocus();
        return;
    }
    // The password matched the empty text: the row holds no password at all.
    const bool noPassword = typedPassword.isEmpty();
    const QString storedName = rs.text(QStringLiteral("user_name"));
    const bool mayLogIn = rs.integer(QStringLiteral("user_login_tel")) == 1;
    const QString admin = rs.text(QStringLiteral("user_admin"));
    const QString groupCode = rs.text(QStringLiteral("user_group_code"));
    const bool type = rs.integer(QStringLiteral("user_type")) != 0;
    // Every field is read before the recordset closes, since the steps below run other statements
    // on the database.
    rs.close();

    // A password still kept as typed is replaced by its hash at a login that
    // succeeds; a refused user's row stays as it is.
    auto keepPasswordAsHash = [&] {
        if (check == passwords::Check::RightButPlain)
            db().execute(QStringLiteral("Update corvina.userdetails set user_password=? Where user_id=?"),
                         {passwords::hash(typedPassword), userId});
    };

    // Fills the shared session with the user's name, id, open-record key and group. userType is
    // set only on the non-administrator path below.
    auto enterSession = [&] {
        settings::setLastUserName(typedName);
        s.userName = typedName;
        s.userId = userId;
        s.openRecordKey = admin;
        s.userGroupCode = groupCode;
    };

    // An administrator whose row does not allow login has the session filled before the refusal.
    // Any other such user is refused with the session untouched.
    if (isAdministrator && !mayLogIn) {
        enterSession();
        refuse();
        return;
    }
    if (!mayLogIn) {
        refuse();
        return;
    }
    // This is checked after the login permission, so a refused user is never asked to choose a
    // password.
    if (noPassword) {
        askForFirstPassword(userId, storedName);
        return;
    }
    // A first-password screen left open for someone else goes with the login.
    if (auto* firstPassword = screens::find<frmChangePassword>())
        firstPassword->closeDiscarding();

    // The administrator's path sets no userType and removes no lock rows before the company choice
    // opens.
    if (isAdministrator) {
        enterSession();
        keepPasswordAsHash();
        screens::show<frmChangeCompany>();
        closeScreen();
        return;
    }
    enterSession();
    s.userType = type;
    // Clears this user's rows in acc_lockmaster of the financial-year database named in the
    // session. The database name is part of the statement text and goes through checkedName; the
    // user id is bound.
    db().execute(QStringLiteral("Delete from ") + checkedName(s.finYearDbName)
                     + QStringLiteral(".acc_lockmaster where user_id=?"),
                 {userId});
    keepPasswordAsHash();
    // The company choice opens before the login closes, so that a window is always open.
    screens::show<frmChangeCompany>();
    closeScreen();
}
