/*
 * Drives the company-choice screen and the unit-switch screen with Qt test clicks and key presses,
 * both at start-up and when opened from the main window. Each test then checks the session, the
 * main window's title and status text, and what the ui() double recorded. Fixtures seed companies,
 * units, access rows and the user before each test. The ui() double answers each question from its
 * answers list and records questions, messages and whether the program ended. Answers must be set
 * before the click that asks, and closed screens linger until posted DeferredDelete events are
 * flushed.
 */
#include "access/change_company.h"
#include "access/main_window.h"
#include "access/unit_switch.h"
#include "core/screens.h"
#include "core/session_context.h"
#include "fixtures.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

class CompanyChoiceTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        // The last argument sets list order: NV with 0 comes first and ZZ with 5 last, with QZ
        // from the standard setup between them, as the listing test checks.
        fx::addCompany(QStringLiteral("NV"), QStringLiteral("Northvale Traders"), 0);
        fx::addCompany(QStringLiteral("ZZ"), QStringLiteral("Zed Works"), 5);
        fx::connectProgram();
        auto& s = session();
        // User id 18 matters, because addCompanyBar(18, ...) bars this user while bars for other
        // ids are ignored.
        s.userId = QStringLiteral("18");
        s.userName = QStringLiteral("clerk");
    }

    frmChangeCompany* open() { return screens::show<frmChangeCompany>(); }

    // Column 1 is used because column 0 holds the hidden code. The click asks the log-on question
    // at once, so callers set ui().answers first.
    void choose(frmChangeCompany* screen, int row)
    {
        screen->GrCompany->setCurrentCell(row, 1);
        QTest::mouseClick(screen->CmSwitch, Qt::LeftButton);
    }
};

TEST_F(CompanyChoiceTest, ListsCompaniesByPriority)
{
    frmChangeCompany* screen = open();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Change Company"));
    ASSERT_EQ(screen->GrCompany->rowCount(), 3);
    EXPECT_EQ(screen->GrCompany->item(0, 1)->text(), QStringLiteral("Northvale Traders"));
    EXPECT_EQ(screen->GrCompany->item(1, 1)->text(), QStringLiteral("Quillzeta Industries"));
    EXPECT_EQ(screen->GrCompany->item(2, 0)->text(), QStringLiteral("ZZ"));
    EXPECT_TRUE(screen->GrCompany->isColumnHidden(0));
    EXPECT_GE(screen->GrCompany->columnWidth(1), 400);  // 6000 twips, stretched to the grid
}

TEST_F(CompanyChoiceTest, LogOnOpensTheMainWindowWithTheSessionTitle)
{
    frmChangeCompany* screen = open();
    ui().answers = {true};
    choose(screen, 1);
    ASSERT_EQ(ui().questions.size(), 1u);
    // The question breaks its line with CR LF before the company name, and the text is compared
    // exactly.
    EXPECT_EQ(ui().questions[0].text, QStringLiteral("Do you want to Log On To \r\nQuillzeta Industries"));
    EXPECT_EQ(ui().questions[0].icon, MessageIcon::Information);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(session().compCode, QStringLiteral("QZ"));
    EXPECT_EQ(session().compName, QStringLiteral("Quillzeta Industries"));
    frmMain* main = screens::find<frmMain>();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    // With the default server address the title carries [Local]; the next test shows that a set
    // address replaces it with a plus after the product name.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quill Base Ledgerwise   [Local]  Quillzeta Industries  Thiruvananthapuram"));
    EXPECT_EQ(main->statusText(), QStringLiteral("Quillbase Ledgerwise +  Quillzeta Industries    Thiruvananthapuram  "
                                                 "[User : clerk ]     [Financial Year 01-Apr-2026 - 31-Mar-2027]"));
    // A successful log-on leaves the program running, unlike a refusal or a bar.
    EXPECT_FALSE(ui().ended);
    // The choice screen is not deleted at once, so find still returns it until the posted deferred
    // deletes run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);
}

TEST_F(CompanyChoiceTest, TitleForUserTypeAndForANetworkServer)
{
    // userType true drops [Local] and appends the current user after 47 spaces of padding.
    session().userType = true;
    ui().answers = {true};
    choose(open(), 0);
    EXPECT_EQ(screens::find<frmMain>()->windowTitle(),
              QStringLiteral("Quill Base Ledgerwise     Northvale Traders  Thiruvananthapuram") + QString(47, ' ')
                  + QStringLiteral("*[Current User : clerk ]*"));

    // Removes the first main window so find below sees only the one opened by the second choice.
    screens::destroyAll();
    session().userType = false;
    session().serverAddress = QStringLiteral("10.0.0.9");
    ui().answers = {true};
    choose(open(), 0);
    EXPECT_EQ(screens::find<frmMain>()->windowTitle(), QStringLiteral("Quill Base Ledgerwise +    Northvale Traders  Thiruvananthapuram"));
}

TEST_F(CompanyChoiceTest, BarredCompanyWarnsAndEnds)
{
    // The bar for user 18 on QZ blocks row 1: a warning is shown, the program ends and no main
    // window opens.
    fx::addCompanyBar(18, QStringLiteral("QZ"));
    ui().answers = {true};
    choose(open(), 1);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Warning);
    // The message names the company the user chose.
    EXPECT_EQ(ui().messages[0].text, QStringLiteral("You are not allowed to work in Quillzeta Industries. Please "
                                                    "contact the system administrator.   "));
    EXPECT_TRUE(ui().ended);
    EXPECT_EQ(screens::find<frmMain>(), nullptr);
}

TEST_F(CompanyChoiceTest, BarOnAnotherCompanyDoesNotMatter)
{
    // Neither this user's bar on another company nor user 1's bar on QZ stops user 18 from logging
    // on to QZ.
    fx::addCompanyBar(18, QStringLiteral("NV"));
    fx::addCompanyBar(1, QStringLiteral("QZ"));
    ui().answers = {true};
    choose(open(), 1);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_NE(screens::find<frmMain>(), nullptr);
}

TEST_F(CompanyChoiceTest, CancelEndsTheProgram)
{
    // Declining the question at start-up ends the program and leaves the session with no company.
    ui().answers = {false};
    choose(open(), 1);
    EXPECT_TRUE(ui().ended);
    EXPECT_EQ(screens::find<frmMain>(), nullptr);
    EXPECT_TRUE(session().compCode.isEmpty());
}

TEST_F(CompanyChoiceTest, EnterInTheGridLogsOnAndEscEnds)
{
    frmChangeCompany* screen = open();
    screen->GrCompany->setCurrentCell(2, 1);
    ui().answers = {true};
    // Return in the grid acts like the Switch button for the current row, here ZZ at row 2.
    QTest::keyClick(screen->GrCompany, Qt::Key_Return);
    EXPECT_EQ(session().compCode, QStringLiteral("ZZ"));

    screens::destroyAll();
    // Clears what the first half recorded before the Esc half runs.
    ui().reset();
    screen = open();
    // Esc in the grid ends the program at start-up without logging on.
    QTest::keyClick(screen->GrCompany, Qt::Key_Escape);
    EXPECT_TRUE(ui().ended);
    EXPECT_EQ(screens::find<frmMain>(), nullptr);
}

// One Tab direction. Only plain Tab is required to land on the Switch button.
struct TabCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool toSwitchButton;  // else: anywhere out of the list
};

// The names double as test-name suffixes, so they hold only letters.
const TabCase kTabCases[] = {{"Tab", Qt::NoModifier, true}, {"ShiftTab", Qt::ShiftModifier, false}};

class CompanyChoiceTab : public CompanyChoiceTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(CompanyChoiceTab, LeavesTheListWithoutMovingTheRow)
{
    frmChangeCompany* screen = open();
    // The window is made active first because QApplication::focusWidget is read after the key
    // press.
    ASSERT_TRUE(fx::activate(screen));
    screen->GrCompany->setCurrentCell(1, 1);
    screen->GrCompany->setFocus();
    QTest::keyClick(screen->GrCompany, Qt::Key_Tab, GetParam().modifiers);
    // Tab leaves the grid instead of moving the current cell, so row 1 (QZ) stays chosen.
    EXPECT_EQ(screen->GrCompany->currentRow(), 1);
    QWidget* focused = QApplication::focusWidget();
    EXPECT_NE(focused, screen->GrCompany);
    if (GetParam().toSwitchButton) {
        EXPECT_EQ(focused, screen->CmSwitch);
    }

    // Enter asks for the company that was chosen before the Tab.
    screen->CmSwitch->setFocus();
    ui().answers = {true};
    QTest::keyClick(screen->CmSwitch, Qt::Key_Return);
    ASSERT_EQ(ui().questions.size(), 1u);
    EXPECT_EQ(ui().questions[0].text, QStringLiteral("Do you want to Log On To \r\nQuillzeta Industries"));
    EXPECT_EQ(session().compCode, QStringLiteral("QZ"));
}

// Each case's name becomes the suffix, giving
// Keys/CompanyChoiceTab.LeavesTheListWithoutMovingTheRow/Tab and /ShiftTab.
INSTANTIATE_TEST_SUITE_P(Keys, CompanyChoiceTab, ::testing::ValuesIn(kTabCases),
                         [](const ::testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });

TEST_F(CompanyChoiceTest, CloseButtonEnds)
{
    // At start-up the Close button also ends the program.
    QTest::mouseClick(open()->CmClose, Qt::LeftButton);
    EXPECT_TRUE(ui().ended);
}

// ------------------------------------------- Company choice from the main window

class CompanyChoiceInSession : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addCompany(QStringLiteral("NV"), QStringLiteral("Northvale Traders"), 0);
        // The session enters as user 18 with QZ as its company, as the checks below expect.
        fx::enterSession(18, QStringLiteral("clerk"));
        main = screens::show<frmMain>();
        // Tool button 13 opens the company-choice screen from the main window; if it did not,
        // screen stays null, which the tests assert.
        main->toolButton(13)->trigger();
        screen = screens::find<frmChangeCompany>();
    }
    frmMain* main = nullptr;
    frmChangeCompany* screen = nullptr;
};

// One in-session case. closes tells whether the choice screen is gone afterwards.
struct InSessionCase {
    const char* name;
    bool barred;
    bool answer;
    const char* company;  // of the session afterwards
    bool closes;
};

TEST_F(CompanyChoiceInSession, ChangesTheSessionsCompanyAndEndsNothing)
{
    // Order matters: the first two cases leave the screen open for the next one, and OK comes last
    // because it closes the screen.
    const InSessionCase cases[] = {
        {"Cancel", false, false, "QZ", false},
        {"barred company", true, true, "QZ", false},
        {"OK", false, true, "NV", true},
    };
    for (const InSessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        // Removes any bar an earlier case added, so only this case's barred flag decides.
        fx::exec(QStringLiteral("DELETE FROM corvina.compaccess"));
        if (c.barred)
            fx::addCompanyBar(18, QStringLiteral("NV"));
        // Created after the cleanup so it collects only announcements from this case's click.
        fx::Announcements news;
        screen = screens::find<frmChangeCompany>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->CmSwitch->text(), QStringLiteral("Switch"));
        ui().answers = {c.answer};
        // Row 0 is NV, the only company added here besides the session's QZ.
        screen->GrCompany->setCurrentCell(0, 1);
        QTest::mouseClick(screen->CmSwitch, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // In a session neither a refusal nor a bar ends the program; both just keep QZ.
        EXPECT_FALSE(ui().ended);
        EXPECT_EQ(session().compCode, QString::fromLatin1(c.company));
        EXPECT_EQ(screens::find<frmChangeCompany>() == nullptr, c.closes);
        EXPECT_EQ(ui().messages.size(), c.barred ? 1u : 0u);
        // The same main window stays; a successful choice updates it in place rather than opening
        // another.
        EXPECT_EQ(screens::find<frmMain>(), main);
        if (c.closes) {
            EXPECT_EQ(main->windowTitle(), QStringLiteral("Quill Base Ledgerwise   [Local]  Northvale Traders  Thiruvananthapuram"));
            EXPECT_EQ(main->statusText(), QStringLiteral("Quillbase Ledgerwise +  Northvale Traders    Thiruvananthapuram  "
                                                         "[User : clerk ]     [Financial Year 01-Apr-2026 - 31-Mar-2027]"));
            // Only OK announces, once, with the chosen company's name.
            EXPECT_EQ(news.texts, QStringList{QStringLiteral("Company Northvale Traders chosen")});
        } else {
            EXPECT_TRUE(news.texts.isEmpty());
        }
    }
}

TEST_F(CompanyChoiceInSession, CloseAndEscLeaveItWithoutEnding)
{
    ASSERT_NE(screen, nullptr);
    // Close removes the screen but, in a session, does not end the program.
    QTest::mouseClick(screen->CmClose, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);

    main->toolButton(13)->trigger();
    screen = screens::find<frmChangeCompany>();
    ASSERT_NE(screen, nullptr);
    QTest::keyClick(screen->GrCompany, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmChangeCompany>(), nullptr);
    EXPECT_FALSE(ui().ended);
    EXPECT_EQ(session().compCode, QStringLiteral("QZ"));
    EXPECT_TRUE(main->isVisible());
}

// ---------------------------------------------------------------- Unit switch

class UnitSwitchTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        // CLT with 0 leads the list. ALP with 9 is added but never listed for this user.
        fx::addUnit(QStringLiteral("CLT"), QStringLiteral("Kozhikode"), 0);
        fx::addUnit(QStringLiteral("ALP"), QStringLiteral("Alappuzha"), 9);
        // TVM and KCH are not added here, so their units and names come from the standard setup.
        fx::addUnitAccess(18, QStringLiteral("TVM"));
        fx::addUnitAccess(18, QStringLiteral("KCH"));
        fx::addUnitAccess(18, QStringLiteral("CLT"));
        // The ALP row with the extra 1 keeps ALP off user 18's list, and user 1's ALP row does not
        // count for 18, so three rows show.
        fx::addUnitAccess(18, QStringLiteral("ALP"), 1);
        fx::addUnitAccess(1, QStringLiteral("ALP"));
        // The session starts in TVM, which the cancel tests check stays unchanged.
        fx::enterSession(18, QStringLiteral("clerk"));
        screens::show<frmMain>();
    }
};

TEST_F(UnitSwitchTest, ListsTheUsersUnitsByPriority)
{
    frmSwitch* screen = screens::show<frmSwitch>();
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Change Unit"));
    // Three rows: CLT first by its 0, then TVM, then KCH, with the code in hidden column 0.
    ASSERT_EQ(screen->GrUnit->rowCount(), 3);
    EXPECT_EQ(screen->GrUnit->item(0, 1)->text(), QStringLiteral("Kozhikode"));
    EXPECT_EQ(screen->GrUnit->item(1, 1)->text(), QStringLiteral("Thiruvananthapuram"));
    EXPECT_EQ(screen->GrUnit->item(2, 0)->text(), QStringLiteral("KCH"));
    EXPECT_TRUE(screen->GrUnit->isColumnHidden(0));
}

TEST_F(UnitSwitchTest, SwitchWritesSessionTitleAndStatus)
{
    frmSwitch* screen = screens::show<frmSwitch>();
    screen->GrUnit->setCurrentCell(2, 1);
    ui().answers = {true};
    QTest::mouseClick(screen->CmSwitch, Qt::LeftButton);
    // The question ends with three dots and a space, compared exactly.
    EXPECT_EQ(ui().questions.at(0).text, QStringLiteral("Do you want to change the unit... "));
    EXPECT_EQ(session().unitCode, QStringLiteral("KCH"));
    EXPECT_EQ(session().unitName, QStringLiteral("Kochi"));
    frmMain* main = screens::find<frmMain>();
    // The unit title differs in spelling and spacing from the company-choice title, so each one is
    // compared in full.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("QuillBase Ledgerwise +    Quillzeta Industries    Kochi "));
    EXPECT_EQ(main->statusText(), QStringLiteral("Quillbase Ledgerwise +  Quillzeta Industries    Kochi  [User : clerk ]"
                                                 "     [Financial Year 01-Apr-2026 - 31-Mar-2027]"));
    // The year and the company stay as they were.
    EXPECT_EQ(session().compCode, QStringLiteral("QZ"));
    // Only the unit changes; the company and the year database stay.
    EXPECT_EQ(session().finYearDbName, fx::kYearDb);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmSwitch>(), nullptr);
}

TEST_F(UnitSwitchTest, UserTypeTitle)
{
    session().userType = true;
    frmSwitch* screen = screens::show<frmSwitch>();
    screen->GrUnit->setCurrentCell(0, 1);
    ui().answers = {true};
    // Return in the grid switches to the current row. userType appends the current user between
    // stars.
    QTest::keyClick(screen->GrUnit, Qt::Key_Return);
    EXPECT_EQ(screens::find<frmMain>()->windowTitle(),
              QStringLiteral("QuillBase Ledgerwise +    Quillzeta Industries    Kozhikode * [Current User : clerk ] * "));
}

TEST_F(UnitSwitchTest, CancelAndEscChangeNothing)
{
    frmSwitch* screen = screens::show<frmSwitch>();
    const QString title = screens::find<frmMain>()->windowTitle();
    screen->GrUnit->setCurrentCell(2, 1);
    // Declining keeps the unit and leaves the screen open, unlike company choice at start-up,
    // which ends the program.
    ui().answers = {false};
    QTest::mouseClick(screen->CmSwitch, Qt::LeftButton);
    EXPECT_EQ(session().unitCode, QStringLiteral("TVM"));
    EXPECT_NE(screens::find<frmSwitch>(), nullptr);

    // Esc then closes the screen without changing the unit or the main title.
    QTest::keyClick(screen->GrUnit, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screens::find<frmSwitch>(), nullptr);
    EXPECT_EQ(session().unitCode, QStringLiteral("TVM"));
    EXPECT_EQ(screens::find<frmMain>()->windowTitle(), title);
}

TEST_F(UnitSwitchTest, UserWithoutUnitsCannotSwitch)
{
    // User 99 has no unit access rows, so the grid is empty and Switch asks nothing, even though
    // no answer is queued.
    session().userId = QStringLiteral("99");
    frmSwitch* screen = screens::show<frmSwitch>();
    EXPECT_EQ(screen->GrUnit->rowCount(), 0);
    QTest::mouseClick(screen->CmSwitch, Qt::LeftButton);
    EXPECT_TRUE(ui().questions.empty());
    EXPECT_EQ(session().unitCode, QStringLiteral("TVM"));
}

class UnitSwitchTab : public UnitSwitchTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(UnitSwitchTab, LeavesTheListWithoutMovingTheRow)
{
    frmSwitch* screen = screens::show<frmSwitch>();
    ASSERT_TRUE(fx::activate(screen));
    screen->GrUnit->setCurrentCell(1, 1);
    screen->GrUnit->setFocus();
    QTest::keyClick(screen->GrUnit, Qt::Key_Tab, GetParam().modifiers);
    EXPECT_EQ(screen->GrUnit->currentRow(), 1);
    QWidget* focused = QApplication::focusWidget();
    EXPECT_NE(focused, screen->GrUnit);
    if (GetParam().toSwitchButton) {
        EXPECT_EQ(focused, screen->CmSwitch);
    }

    // Switching takes the unit that was chosen before the Tab, not a neighbour.
    screen->CmSwitch->setFocus();
    ui().answers = {true};
    QTest::keyClick(screen->CmSwitch, Qt::Key_Return);
    EXPECT_EQ(ui().questions.size(), 1u);
    // Row 1 is TVM, already the session's unit. The single question shows the switch ran, and the
    // code and name show no neighbour row was taken.
    EXPECT_EQ(session().unitCode, QStringLiteral("TVM"));
    EXPECT_EQ(session().unitName, QStringLiteral("Thiruvananthapuram"));
}

INSTANTIATE_TEST_SUITE_P(Keys, UnitSwitchTab, ::testing::ValuesIn(kTabCases),
                         [](const ::testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });
