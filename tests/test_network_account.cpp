// The network account of a server that db-server sets up: a password of its
// own, made at random, stored in this user's settings and replaced on
// request; a server made with the password earlier versions built in keeps
// it until then.
#include "core/database.h"
#include "core/settings.h"
#include "fixtures.h"
#include "test_server.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace {

const QString kBuiltInBefore = QStringLiteral("silvermaples");
const QString kStoreCommand = QStringLiteral("corvina --setting Connection/NetworkPassword=");

// Whether a workstation of the network gets in with this password.
bool networkLogin(const QString& password)
{
    settings::setValue(QStringLiteral("Connection"), QStringLiteral("NetworkPassword"), password);
    Connection workstation;
    workstation.setLoginTimeout(10);
    try {
        workstation.open(settings::connectionString(QStringLiteral("localhost"), QStringLiteral("corvina")));
        return workstation.query(QStringLiteral("SELECT CURRENT_USER()")).text(0).startsWith(QStringLiteral("quillbase@"));
    } catch (const DbError&) {
        return false;
    }
}

bool madeAtRandom(const QString& password)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{20,}$"));
    return shape.match(password).hasMatch();
}

class NetworkAccountTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        server_ = TestServer::current();
        ASSERT_NE(server_, nullptr);
    }

    // db-server network-password; the fixtures take the new password on.
    bool newPassword(QString* output)
    {
        const bool done = server_->runCommand(QStringLiteral("network-password"), output);
        takeNetworkPasswordFromSettings();
        return done;
    }

    TestServer* server_ = nullptr;
};

TEST_F(NetworkAccountTest, HasAPasswordOfItsOwnStoredInTheSettings)
{
    const QString stored = testNetworkPassword();
    EXPECT_TRUE(madeAtRandom(stored)) << stored.toStdString();
    EXPECT_TRUE(networkLogin(stored));
    EXPECT_FALSE(networkLogin(kBuiltInBefore));
    EXPECT_FALSE(networkLogin(QString()));
}

TEST_F(NetworkAccountTest, NewPasswordReplacesTheOldOneAndIsPrintedOnce)
{
    const QString before = testNetworkPassword();
    QString printed;
    ASSERT_TRUE(newPassword(&printed)) << printed.toStdString();
    const QString after = testNetworkPassword();
    EXPECT_NE(after, before);
    EXPECT_TRUE(madeAtRandom(after)) << after.toStdString();
    // Once, in the command for the other workstations.
    EXPECT_EQ(printed.count(after), 1) << printed.toStdString();
    EXPECT_TRUE(printed.contains(kStoreCommand + after + '\n')) << printed.toStdString();
    EXPECT_FALSE(printed.contains(before));
    EXPECT_FALSE(networkLogin(before));
    EXPECT_TRUE(networkLogin(after));
}

TEST_F(NetworkAccountTest, EarlierServerKeepsTheBuiltInPasswordUntilItIsReplaced)
{
    // Whatever happens below, the later tests find the account as the settings say.
    const auto usable = qScopeGuard([this] {
        if (!networkLogin(testNetworkPassword()))
            newPassword(nullptr);
    });
    fx::exec(QStringLiteral("ALTER USER 'quillbase'@'%' IDENTIFIED BY 'silvermaples'"));

    QString printed;
    ASSERT_TRUE(server_->startAgain(&printed)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("scripts/db-server network-password"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(kStoreCommand)) << printed.toStdString();
    EXPECT_TRUE(networkLogin(kBuiltInBefore));

    ASSERT_TRUE(newPassword(&printed)) << printed.toStdString();
    EXPECT_FALSE(networkLogin(kBuiltInBefore));
    EXPECT_TRUE(networkLogin(testNetworkPassword()));
    ASSERT_TRUE(server_->startAgain(&printed)) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("network-password"))) << printed.toStdString();
}

}  // namespace
