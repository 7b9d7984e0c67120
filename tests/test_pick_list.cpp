/*
 * Tests for the pick-list popup. Each test puts rows in corvina.unitmaster and registers a handler
 * with fx::onPickList that drives the open popup by keys, mouse or direct calls and checks its
 * grid. It then calls pick, which sends value 1 to the code edit and value 2 to the name edit.
 * After pick returns, the test checks what the edits and session().pickValue hold. SetUp fills
 * both edits with old text first, so a test can tell whether a pick overwrote them or emptied
 * them.
 */
#include "core/session_context.h"
#include "fixtures.h"
#include "widgets/pick_list.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QScrollBar>
#include <QTest>

namespace {
// Units U001.. with names "Name 001".. (and a few chosen names) to list.
void addUnits(int count)
{
    // Each seq value n gives a code 'U' plus n padded to three digits, a name "Name " plus the
    // same digits, and priority n. For example, 7 gives U007, "Name 007" and 7. The priority sets
    // the row order in unitList.
    fx::exec(QStringLiteral("INSERT INTO corvina.unitmaster SELECT CONCAT('U', LPAD(seq, 3, '0')), "
                            "CONCAT('Name ', LPAD(seq, 3, '0')), seq FROM corvina.seq_1_to_%1")
                 .arg(count));
}

PickListRequest unitList()
{
    // The query's third column, unit_priority, is both shown and used for ordering, so the grid
    // rows follow the seq order from addUnits.
    PickListRequest request = codeNameList(
        QStringLiteral("Select unit_code,unit_name,unit_priority from corvina.unitmaster order by unit_priority"),
        QStringLiteral("Units"));
    // widths[2] shows up as grid column 3, which LayoutOfTheList checks as 1000/15 pixels. Grid
    // column 0 is hidden.
    request.displayFields = 3;
    request.widths[2] = 1000;
    return request;
}
}  // namespace

class PickListTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::connectProgram();
        // With non-empty starting text, a test can see when a pick empties the edits instead of
        // leaving them alone.
        code.setText(QStringLiteral("old code"));
        name.setText(QStringLiteral("old name"));
    }
    // The numbers 1 and 2 match the value numbers read through session().pickValue.
    void pick(const PickListRequest& request) { pickInto(request, {{&code, 1}, {&name, 2}}); }

    QLineEdit code;
    QLineEdit name;
};

TEST_F(PickListTest, NoRowsNoPopupAndTheFieldsAreEmptied)
{
    bool opened = false;
    fx::onPickList([&](frmListView* popup) {
        opened = true;
        popup->close();
    });
    pick(unitList());
    // Any pending events run here, so a popup that opened late would still set opened before the
    // checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(code.text().isEmpty());
    EXPECT_TRUE(name.text().isEmpty());
}

TEST_F(PickListTest, LayoutOfTheList)
{
    addUnits(3);
    PickListRequest request = unitList();
    request.widths[1] = 4000;
    fx::onPickList([](frmListView* popup) {
        EXPECT_EQ(popup->windowTitle(), QStringLiteral("Units"));
        // The laid-out width grows to show every column whole (no sideways scrolling).
        EXPECT_GE(popup->width(), 4000 / 15);
        EXPECT_FALSE(popup->GrHelp->horizontalScrollBar()->isVisible());
        EXPECT_TRUE(popup->GrHelp->isColumnHidden(0));
        EXPECT_TRUE(popup->GrHelp->isColumnHidden(1));                     // width 0
        // widths[1] of 4000 less 450 is 3550, and 3550/15 is 236 pixels. The next column is
        // 1000/15, which is 66.
        EXPECT_EQ(popup->GrHelp->columnWidth(2), 3550 / 15);               // 4000 less 450
        EXPECT_EQ(popup->GrHelp->columnWidth(3), 1000 / 15);
        EXPECT_EQ(popup->GrHelp->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Name"));
        EXPECT_EQ(popup->TxtSearch->width(), popup->GrHelp->width());
        // The grid holds 100 rows even though only three units exist. Rows and columns passed to
        // cell and currentRow count from 1.
        EXPECT_EQ(popup->gridRowCount(), 100);
        EXPECT_EQ(popup->cell(1, 1), QStringLiteral("U001"));
        EXPECT_EQ(popup->cell(3, 2), QStringLiteral("Name 003"));
        EXPECT_EQ(popup->cell(2, 3), QStringLiteral("2"));
        EXPECT_EQ(popup->currentRow(), 1);
        // The focus check below only means something once the popup is the active window.
        ASSERT_TRUE(fx::activate(popup));
        EXPECT_EQ(QApplication::focusWidget(), popup->TxtSearch);
        QTest::keyClick(popup->TxtSearch, Qt::Key_Escape);
    });
    pick(request);
}

TEST_F(PickListTest, EscRightAwayHandsBackTheFirstRow)
{
    addUnits(3);
    // No move or search comes first, so Esc takes the row selected on opening, which is row 1.
    fx::onPickList([](frmListView* popup) { QTest::keyClick(popup->GrHelp, Qt::Key_Escape); });
    pick(unitList());
    EXPECT_EQ(code.text(), QStringLiteral("U001"));
    EXPECT_EQ(name.text(), QStringLiteral("Name 001"));
    // The values read are emptied again.
    EXPECT_TRUE(session().pickValue(1).isEmpty());
    EXPECT_TRUE(session().pickValue(2).isEmpty());
}

// The row Enter or Esc hands back is selected and in sight from the start.
TEST_F(PickListTest, LongListOpensAtTheTopWithTheFirstRowSelected)
{
    addUnits(40);
    fx::onPickList([](frmListView* popup) {
        EXPECT_EQ(popup->topRow(), 1);
        EXPECT_EQ(popup->currentRow(), 1);
        EXPECT_TRUE(popup->GrHelp->selectionModel()->isRowSelected(0));
        EXPECT_TRUE(popup->GrHelp->viewport()->rect().contains(
            popup->GrHelp->visualRect(popup->GrHelp->currentIndex())));
        QTest::keyClick(popup->GrHelp, Qt::Key_Return);
    });
    pick(unitList());
    EXPECT_EQ(code.text(), QStringLiteral("U001"));
}

TEST_F(PickListTest, GridGrowsByTenBeforeItIsFull)
{
    addUnits(99);
    fx::onPickList([](frmListView* popup) {
        // With 99 rows, the grid grows to 110 rather than staying at 100. With 98 rows, after U099
        // is deleted, it is 100. Row 100 stays empty.
        EXPECT_EQ(popup->gridRowCount(), 110);
        EXPECT_EQ(popup->cell(99, 1), QStringLiteral("U099"));
        EXPECT_TRUE(popup->cell(100, 1).isEmpty());
        popup->close();
    });
    pick(unitList());

    fx::exec(QStringLiteral("DELETE FROM corvina.unitmaster WHERE unit_code='U099'"));
    fx::onPickList([](frmListView* popup) {
        EXPECT_EQ(popup->gridRowCount(), 100);
        popup->close();
    });
    pick(unitList());
}

TEST_F(PickListTest, SearchIsACaseInsensitivePrefixFromTheTop)
{
    fx::addUnit(QStringLiteral("A"), QStringLiteral("kochi south"), 1);
    fx::addUnit(QStringLiteral("B"), QStringLiteral("Kollam"), 2);
    fx::addUnit(QStringLiteral("C"), QStringLiteral("Kottayam"), 3);
    fx::onPickList([](frmListView* popup) {
        QTest::keyClicks(popup->TxtSearch, QStringLiteral("KOT"));
        // "KOT" matches "Kottayam" regardless of case, on row 3. Searching also sets the session
        // values from that row.
        EXPECT_EQ(popup->searchRow(), 3);
        EXPECT_EQ(popup->currentRow(), 3);
        EXPECT_EQ(session().pickValue(2), QStringLiteral("Kottayam"));
        // Every change starts again at row 1: "KO" finds the first of them.
        QTest::keyClick(popup->TxtSearch, Qt::Key_Backspace);
        EXPECT_EQ(popup->searchRow(), 1);
        EXPECT_EQ(session().pickValue(2), QStringLiteral("kochi south"));
        // The search is now "KOL", which matches Kollam on row 2. Enter then hands back code B.
        QTest::keyClicks(popup->TxtSearch, QStringLiteral("L"));
        EXPECT_EQ(popup->currentRow(), 2);
        QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
    });
    pick(unitList());
    EXPECT_EQ(code.text(), QStringLiteral("B"));
    EXPECT_EQ(name.text(), QStringLiteral("Kollam"));
}

TEST_F(PickListTest, UnsuccessfulSearchLeavesTheSelectionAndHandsBackNothing)
{
    addUnits(3);
    fx::onPickList([](frmListView* popup) {
        // A row other than 1 is selected first, to show that a failed search clears the selection
        // and does not keep it.
        popup->setCurrentRow(2);
        QTest::keyClicks(popup->TxtSearch, QStringLiteral("zz"));
        // Nothing will be handed back, and nothing is shown selected.
        EXPECT_EQ(popup->currentRow(), 0);
        EXPECT_FALSE(popup->GrHelp->selectionModel()->hasSelection());
        // With three units, the first empty row is 4.
        EXPECT_EQ(popup->searchRow(), 4);  // the first empty row
        QTest::keyClick(popup->TxtSearch, Qt::Key_Escape);
    });
    pick(unitList());
    EXPECT_TRUE(code.text().isEmpty());
    EXPECT_TRUE(name.text().isEmpty());
}

TEST_F(PickListTest, EmptiedSearchSelectsRowOneAndEmptiesTheFirstTwoValues)
{
    addUnits(20);
    fx::onPickList([](frmListView* popup) {
        // The prefix "Name 018" is unique, so it lands on row 18. The clear below must then bring
        // the list back to the top.
        QTest::keyClicks(popup->TxtSearch, QStringLiteral("Name 018"));
        EXPECT_EQ(popup->currentRow(), 18);
        popup->TxtSearch->clear();
        EXPECT_EQ(popup->currentRow(), 1);
        EXPECT_EQ(popup->topRow(), 1);
        EXPECT_TRUE(session().pickValue(1).isEmpty());
        EXPECT_TRUE(session().pickValue(2).isEmpty());
        // Esc would take row 1 here. Yet values 1 and 2 are empty, so the close box hands back
        // nothing.
        EXPECT_EQ(popup->searchRow(), 1);  // what Esc would take is what is selected
        popup->close();  // the close box hands back what the last move set
    });
    pick(unitList());
    EXPECT_TRUE(code.text().isEmpty());
    EXPECT_TRUE(name.text().isEmpty());
}

TEST_F(PickListTest, MovingInTheGridSetsTheValuesAndDoubleClickChooses)
{
    addUnits(5);
    fx::onPickList([](frmListView* popup) {
        ASSERT_TRUE(fx::activate(popup));
        // Down from the search box moves focus into the grid. The two Downs after it go from row 1
        // to row 3.
        QTest::keyClick(popup->TxtSearch, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), popup->GrHelp);
        QTest::keyClick(popup->GrHelp, Qt::Key_Down);
        QTest::keyClick(popup->GrHelp, Qt::Key_Down);
        EXPECT_EQ(session().pickValue(1), QStringLiteral("U003"));
        // Model row 3 counts from 0, so this is grid row 4, and column 2 is the name. A single
        // click selects it and the double click chooses it, giving U004.
        const QRect cell = popup->GrHelp->visualRect(popup->GrHelp->model()->index(3, 2));
        QTest::mouseClick(popup->GrHelp->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(popup->GrHelp->viewport(), Qt::LeftButton, {}, cell.center());
    });
    pick(unitList());
    EXPECT_EQ(code.text(), QStringLiteral("U004"));
}

// Enter and Esc take every value from one row: the row selected last,
// whether the search or a move in the grid selected it.
TEST_F(PickListTest, EnterAndEscTakeEveryValueFromTheSelectedRow)
{
    addUnits(5);
    struct Case {
        // moveAfterSearch adds a setCurrentRow(5) after the search. code and priority are the
        // values expected back in the edits.
        bool moveAfterSearch;
        Qt::Key key;
        const char* code;
        const char* priority;
    };
    // The search "Name 002" alone selects row 2. When row 5 is selected after it, Enter and Esc
    // both return U005 with priority 5, never a mix of the two rows.
    const Case cases[] = {
        {false, Qt::Key_Return, "U002", "2"},
        {true, Qt::Key_Return, "U005", "5"},
        {true, Qt::Key_Escape, "U005", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moveAfterSearch << " " << c.key);
        fx::onPickList([&](frmListView* popup) {
            QTest::keyClicks(popup->TxtSearch, QStringLiteral("Name 002"));
            if (c.moveAfterSearch)
                popup->setCurrentRow(5);
            QTest::keyClick(popup->TxtSearch, c.key);
        });
        // A new edit in each case receives value 3. The code and name edits are shared by all
        // cases and overwritten each time.
        QLineEdit priority;
        pickInto(unitList(), {{&code, 1}, {&name, 2}, {&priority, 3}});
        EXPECT_EQ(code.text(), QString::fromLatin1(c.code));
        EXPECT_EQ(priority.text(), QString::fromLatin1(c.priority));
    }
}

TEST_F(PickListTest, NullShowsAndReturnsAsEmptyText)
{
    fx::onPickList([](frmListView* popup) {
        EXPECT_TRUE(popup->cell(1, 2).isEmpty());
        QTest::keyClick(popup->TxtSearch, Qt::Key_Return);
    });
    name.setText(QStringLiteral("something"));
    // The query gives one row, 'X1' and NULL. The NULL shows as an empty cell and empties the name
    // edit, which held "something".
    pick(codeNameList(QStringLiteral("Select 'X1', NULL"), QStringLiteral("Nulls")));
    EXPECT_EQ(code.text(), QStringLiteral("X1"));
    EXPECT_TRUE(name.text().isEmpty());
}
