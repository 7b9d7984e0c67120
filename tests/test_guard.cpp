// Every action runs inside the guard: a database error in a slot, a key
// handler or a timer is shown, an open transaction is rolled back, and the
// program goes on. These call the handlers directly, not through the
// application's notify(), so an exception that slipped past the guard would
// reach the test.
#include "core/database.h"
#include "core/entry.h"
#include "core/guard.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "fixtures.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
const QString kBadStatement = QStringLiteral("Select no_such_column from corvina.unitmaster");

// A statement that fails inside an open transaction, as a half-done save would.
void failInsideATransactionBody()
{
    db().execute(QStringLiteral("Insert into corvina.unitmaster (unit_code, unit_name) values ('ZZ', 'Half done')"));
    db().execute(kBadStatement);
}

void failInsideATransaction()
{
    db().begin();
    failInsideATransactionBody();
}

class FailingScreen : public Screen {
public:
    FailingScreen() : box(new QLineEdit(this)) {}
    QLineEdit* box;
    int keysSeen = 0;
    bool filter(QObject* watched, QEvent* event) { return eventFilter(watched, event); }

protected:
    bool previewKey(QKeyEvent* event, QWidget*) override
    {
        ++keysSeen;
        if (event->key() == Qt::Key_F5)
            failInsideATransaction();
        return event->key() == Qt::Key_F5 || event->key() == Qt::Key_F6;
    }
};
}  // namespace

class GuardTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::connectProgram();
    }

    void expectReportedAndRolledBack()
    {
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].icon, MessageIcon::Information);
        EXPECT_TRUE(ui().messages[0].text.contains(QStringLiteral("no_such_column")))
            << ui().messages[0].text.toStdString();
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.unitmaster WHERE unit_code='ZZ'")), 0);
        // The program goes on: the connection works for the next action.
        EXPECT_EQ(GetScalarText(), QStringLiteral("1"));
    }

    static QString GetScalarText()
    {
        Recordset rs = db().query(QStringLiteral("Select 1"));
        return rs.text(0);
    }
};

TEST_F(GuardTest, ADatabaseErrorInASlotIsShownAndRolledBack)
{
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, &button, guardedSlot([] { failInsideATransaction(); }));
    EXPECT_NO_THROW(emit button.clicked());
    expectReportedAndRolledBack();
}

TEST_F(GuardTest, ADatabaseErrorInAKeyHandlerIsShownAndTheScreenGoesOn)
{
    FailingScreen screen;
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    bool handled = false;
    EXPECT_NO_THROW(handled = screen.filter(screen.box, &f5));
    // The key is used up although its handler failed: passed on to the
    // parents it would run the handler (and show the fault) again.
    EXPECT_TRUE(handled);
    expectReportedAndRolledBack();
    screens::noteKeyDispatch();
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    EXPECT_TRUE(screen.filter(screen.box, &f6));
    EXPECT_EQ(screen.keysSeen, 2);
}

TEST_F(GuardTest, ADatabaseErrorInATimerIsShownAndRolledBack)
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, guardedSlot([] { failInsideATransaction(); }));
    timer.start(0);
    EXPECT_NO_THROW(QTest::qWait(20));
    expectReportedAndRolledBack();
}

TEST_F(GuardTest, SaveInTransactionShowsTheDescriptionItIsGiven)
{
    const bool saved = saveInTransaction(
        db(), [] { failInsideATransactionBody(); }, [](const DbError&) { return QStringLiteral("Described."); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Described."));
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM corvina.unitmaster WHERE unit_code='ZZ'")), 0);
}

// After a commit a cluster refused, a save asks whether its record stands as
// it stamped it: its user, the second of the save and, for a change, the
// version the change gave. Another's save, or a later one, is not this save's.
TEST_F(GuardTest, AStampTellsWhetherTheRecordStandsAsThisSaveLeftIt)
{
    session().userId = QStringLiteral("7");
    fx::addNumber({.slno = QStringLiteral("TL01"), .telNo = QStringLiteral("9447000001")});
    const QDateTime at(QDate(2026, 5, 4), QTime(10, 20, 30));
    fx::exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET created_by=7, created_date='2026/05/04', "
                            "created_time='10:20:30', modified_by=7, modified_date='2026/05/04', "
                            "modified_time='10:20:30', row_version=3"));
    const QString table = QStringLiteral("corvina.acc_telnomaster");
    const QString key = QStringLiteral("tel_slno=?");
    struct Case {
        const char* name;
        QString slno;
        Stamp stamp;
        QDateTime at;
        long long version;
        bool stands;
    };
    const std::vector<Case> cases = {
        {"created as stamped", QStringLiteral("TL01"), Stamp::Created, at, -1, true},
        {"changed as stamped", QStringLiteral("TL01"), Stamp::Modified, at, 3, true},
        {"another second", QStringLiteral("TL01"), Stamp::Created, at.addSecs(1), -1, false},
        {"another version", QStringLiteral("TL01"), Stamp::Modified, at, 2, false},
        {"another record", QStringLiteral("TL02"), Stamp::Created, at, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(standsAsStamped(table, key, {c.slno}, c.stamp, c.at, c.version), c.stands) << c.name;
    session().userId = QStringLiteral("8");
    EXPECT_FALSE(standsAsStamped(table, key, {QStringLiteral("TL01")}, Stamp::Created, at));
}
