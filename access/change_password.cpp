/*
 * Lets the logged-in user replace his password, or, through chooseFirstPassword, set a first one
 * when the login found none. accept checks that the new password is not empty and matches its
 * confirmation. It then checks that the shown name and userId() name a row of userdetails, and
 * that the typed current password verifies against the stored one. Only then does storeNewPassword
 * write the hash, inside a transaction that commits only when exactly one row changed.
 * markEntryClean after success keeps the discard question from being asked as the screen closes.
 */
#include "access/change_password.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/entry.h"
#include "core/entry_filters.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/passwords.h"
#include "core/session_context.h"
#include "core/settings.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


namespace {
// Registers F5 and F9 in the shared key tables, so the keyboard help lists them under this
// screen's title; the reference itself is never read.
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys({QStringLiteral("frmChangePassword"), QStringLiteral("Change Password"),
                                                     {
                                                         {Qt::Key_F5, {}, QStringLiteral("Accept"), QStringLiteral("CmAccept")},
                                                         {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
                                                     }});
}  // namespace

frmChangePassword::frmChangePassword()
{
    setWindowTitle(QStringLiteral("Change Password"));
    LbUserName = new QLabel(this);
    LbUserName->setObjectName(QStringLiteral("LbUserName"));
    // The typed password is limited as at the login.
    TxCurPwd = makeBox(this, "TxCurPwd", 255);
    TxNewPwd = makeBox(this, "TxNewPwd", 255);
    TxConfirmPwd = makeBox(this, "TxConfirmPwd", 255);
    // All three boxes mask what is typed.
    for (QLineEdit* box : {TxCurPwd, TxNewPwd, TxConfirmPwd})
        maskWithCircles(box);
    CmAccept = makeButton(this, "CmAccept", QStringLiteral("&Accept - F5"));
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close - F9"));

    auto* layout = new QGridLayout(this);
    const std::pair<const char*, QWidget*> rows[] = {{"User Name", LbUserName},
                                                     {"Current Password", TxCurPwd},
                                                     {"New Password", TxNewPwd},
                                                     {"Confirm Password", TxConfirmPwd}};
    int row = 0;
    for (const auto& [caption, field] : rows) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(field);
        layout->addWidget(label, row, 0);
        layout->addWidget(field, row, 1);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmAccept);
    buttons->addWidget(CmClose);
    layout->addLayout(buttons, row, 0, 1, 2);
    layout->setColumnMinimumWidth(1, 200);

    selectAllOnFocus({TxCurPwd, TxNewPwd, TxConfirmPwd});
    // Enter in the confirmation only moves to Accept; a second Enter presses it.
    setEnterOrder({{TxCurPwd, TxNewPwd}, {TxNewPwd, TxConfirmPwd}, {TxConfirmPwd, CmAccept}});
    connect(CmAccept, &QPushButton::clicked, this, guardedSlot([this] { accept(); }));
    connect(CmClose, &QPushButton::clicked, this, &frmChangePassword::closeScreen);
    // The keys the buttons name.
    setFunctionKeys({
        {Qt::Key_F5, [this] { accept(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });

    // The user shown comes from the settings' last user name, not from the session; accept checks
    // that the two agree.
    LbUserName->setText(settings::lastUserName());
    setFocusProxy(TxCurPwd);
    // The empty boxes are marked as the clean state, so closing an untouched screen asks no
    // discard question.
    markEntryClean();
}

void frmChangePassword::chooseFirstPassword(const QString& userId, const QString& userName)
{
    // A non-empty id puts the screen in first-password mode; from here on isFirstPassword and
    // userId() read it.
    firstPasswordUserId_ = userId;
    LbUserName->setText(userName);
    for (QLineEdit* box : {TxCurPwd, TxNewPwd, TxConfirmPwd})
        box->clear();
    // The current-password box is disabled because there is none to type, and focus starts on the
    // new password.
    TxCurPwd->setEnabled(false);
    setFocusProxy(TxNewPwd);
    settleFocus(TxNewPwd);
    markEntryClean();
}

QString frmChangePassword::userId() const
{
    // In first-password mode the id handed over by the login is used, since no session user exists
    // yet.
    return isFirstPassword() ? firstPasswordUserId_ : session().userId;
}

void frmChangePassword::accept()
{
    // The new password and its confirmation are both trimmed before comparing, so leading or
    // trailing spaces are neither stored nor counted as a mismatch.
    const QString newPassword = TxNewPwd->text().trimmed();
    // An empty password would let anyone in under this name.
    if (newPassword.isEmpty()) {
        showInfo(kEnterPassword);
        TxNewPwd->setFocus();
        return;
    }
    if (newPassword != TxConfirmPwd->text().trimmed()) {
        showInfo(QStringLiteral("Password not matching.   "));
        TxConfirmPwd->setFocus();
        return;
    }
    const QString userName = LbUserName->text().trimmed();
    {
        Recordset rs = db().query(QStringLiteral("Select * from corvina.userdetails where user_name=? And user_id=?"),
                                  {userName, userId()});
        // The name shown (the last login on this workstation) must be the
        // session's own user, or someone else's password would be at stake.
        if (rs.eof()) {
            showInfo(kNotTheSessionUser);
            return;
        }
        // A first password replaces only the empty one that the login found.
        const QString typed = isFirstPassword() ? QString() : TxCurPwd->text().trimmed();
        // Only a Wrong result stops the change; any other result of verify lets it go on.
        if (passwords::verify(rs.text(QStringLiteral("user_password")), typed) == passwords::Check::Wrong) {
            showInfo(QStringLiteral("Invalid Password.  "));
            settleFocus(TxCurPwd);
            return;
        }
    }
    // On failure storeNewPassword has already told the user, so the screen stays open with what
    // was typed.
    if (!storeNewPassword(userName, newPassword))
        return;
    showInfo(QStringLiteral("Your password has been changed succssfully.   "));
    // What was typed is stored now.
    markEntryClean();
    closeScreen();
}

bool frmChangePassword::storeNewPassword(const QString& userName, const QString& newPassword)
{
    const QDateTime now = QDateTime::currentDateTime();
    long long changed = 0;
    try {
        // commit is called only when exactly one row changed; otherwise t leaves scope without a
        // commit.
        Transaction t(db());
        // The password is stored as passwords::hash of the new text, modified_by takes
        // leadingNumber of the user id, and row_version goes up by one.
        changed = db().execute(QStringLiteral("Update corvina.userdetails Set user_password=?,modified_by=?,"
                                              "modified_date=?,modified_time=?,row_version=row_version+1 Where "
                                              "user_id=? and user_name=?"),
                               {passwords::hash(newPassword), leadingNumber(userId()), dates::auditDate(now.date()),
                                dates::auditTime(now.time()), userId(), userName});
        // Exactly the session user's row, or nothing at all.
        if (changed == 1)
            t.commit();
    } catch (const DbError& e) {
        showDbError(e);
        return false;
    }
    // Any count other than one, zero included, is reported as the shown user not being the
    // session's user.
    if (changed != 1) {
        showInfo(kNotTheSessionUser);
        return false;
    }
    return true;
}
