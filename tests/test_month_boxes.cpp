// The month pickers of the bill entry, Missing Bills and the statements:
// month and year only, no calendar, the arrows stepping whole months.
#include "bills/bill_entry.h"
#include "bills/missing_bills.h"
#include "core/entry.h"
#include "fixtures.h"
#include "reports/bank_summary.h"
#include "reports/salary_statement.h"

#include <QApplication>
#include <QDateEdit>
#include <QTest>

#include <functional>

namespace {

struct MonthBoxCase {
    const char* name;
    std::function<QDateEdit*()> open;
    const char* format;
    const char* december;  // how December 2026 reads
    const char* january;   // and January 2027
    const char* typedMarch;  // keys that give March 2028
};

void PrintTo(const MonthBoxCase& c, std::ostream* os) { *os << c.name; }

QDate firstOfThisMonth() { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1); }

}  // namespace

class MonthBoxes : public ProgramTest, public ::testing::WithParamInterface<MonthBoxCase> {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::enterSession(1, QStringLiteral("admin"));
    }
};

TEST_P(MonthBoxes, ShowMonthAndYearAndStepWholeMonths)
{
    const MonthBoxCase& c = GetParam();
    QDateEdit* box = c.open();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->displayFormat(), QString::fromLatin1(c.format));
    EXPECT_FALSE(box->calendarPopup());
    EXPECT_EQ(box->date().day(), 1);
    // No part of the box holds a day.
    EXPECT_FALSE(box->displayedSections() & QDateTimeEdit::DaySection);

    box->setDate(QDate(2026, 12, 1));
    EXPECT_EQ(box->text(), QString::fromLatin1(c.december));
    ASSERT_TRUE(fx::activate(box));
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(box == QApplication::focusWidget() || box->isAncestorOf(QApplication::focusWidget()));

    // In the month part: Up into the next year, Down back twice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(box->date(), QDate(2027, 1, 1));
    EXPECT_EQ(box->text(), QString::fromLatin1(c.january));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(box->date(), QDate(2026, 11, 1));

    // In the year part the arrows still step a month, not a year.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(box->currentSection(), QDateTimeEdit::YearSection);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(box->date(), QDate(2026, 12, 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(box->date(), QDate(2027, 1, 1));
    EXPECT_EQ(box->currentSection(), QDateTimeEdit::YearSection);

    // Typed as it reads, on coming into the box with Tab (its month part selected).
    box->clearFocus();
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typedMarch));
    EXPECT_EQ(box->date(), QDate(2028, 3, 1)) << box->text().toStdString();

    // A date set with a day of its own steps from its month's first.
    box->setDate(QDate(2027, 1, 31));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(box->date(), QDate(2027, 2, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MonthBoxes,
    ::testing::Values(
        MonthBoxCase{"BillEntry",
                     [] {
                         auto* screen = screens::show<frmTelephoneExp>();
                         EXPECT_EQ(screen->DtMonth->date(), firstOfThisMonth());
                         screen->setMode(EntryMode::Adding);
                         return screen->DtMonth;
                     },
                     "MMM-yyyy", "Dec-2026", "Jan-2027", "Mar-2028"},
        MonthBoxCase{"MissingBills",
                     [] {
                         auto* screen = screens::show<frmrptMissingBills>();
                         EXPECT_EQ(screen->DtFrom->date(), firstOfThisMonth());
                         return screen->DtFrom;
                     },
                     "MMM-yyyy", "Dec-2026", "Jan-2027", "Mar-2028"},
        MonthBoxCase{"SalaryStatement", [] { return screens::show<frmrptTelSalStatementfrm>()->DtFrom; }, "MMMM-yyyy",
                     "December-2026", "January-2027", "March-2028"},
        MonthBoxCase{"BankStatement", [] { return screens::show<frmrptTelBankSummary>()->DtFrom; }, "MMMM-yyyy",
                     "December-2026", "January-2027", "March-2028"}),
    [](const ::testing::TestParamInfo<MonthBoxCase>& info) { return std::string(info.param.name); });
