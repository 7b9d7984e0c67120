// A provider's bill file turned into bill lines: numbers and amounts as files
// write them, the columns found from the headings, each row matched or
// kept with its reason, and the totals.
#include "bills/bill_import.h"

#include <gtest/gtest.h>

using namespace bill_import;

namespace {

QVector<QStringList> sheet(std::initializer_list<QStringList> rows) { return QVector<QStringList>(rows); }

KnownNumber number(const QString& telNo, const QString& provider, bool inUse = true, bool holder = true,
                   const QString& deduct = QStringLiteral("0"), const QString& cug = QStringLiteral("200"),
                   const QString& allowance = QStringLiteral("100"))
{
    KnownNumber k;
    k.tel_no = telNo;
    k.provider = provider;
    k.inUse = inUse;
    k.hasHolder = holder;
    if (holder)
        k.holder = std::make_shared<const Holder>(Holder{QStringLiteral("Holder of ") + telNo, deduct, cug, allowance,
                                                         QStringLiteral("501"), QStringLiteral("TVM"), QStringLiteral("QZ"),
                                                         QStringLiteral("D1"), QStringLiteral("G1")});
    return k;
}

}  // namespace

TEST(BillImportReading, NumbersAreComparedWithoutBlanksDashesBracketsAndTrunkPrefixes)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"9447000001", "9447000001"},
        {"+91 94470 00001", "9447000001"},
        {"0091-9447000001", "9447000001"},
        {"09447000001", "9447000001"},
        {"(0471) 234-5678", "4712345678"},
        {"+44 20 7946 0000", "442079460000"},   // another country: only the plus goes
        {"94470.00001", "9447000001"},
        {"0", "0"},                             // a prefix alone is kept
        {"Total", ""},
        {"9447O00001", ""},                     // a letter O: no number
        {"", ""},
        {"91+9447000001", ""},                  // a plus inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalisedNumber(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    // The prefixes are a setting: without them a leading zero stays.
    EXPECT_EQ(normalisedNumber(QStringLiteral("09447000001"), {QStringLiteral("+91")}), QStringLiteral("09447000001"));
}

TEST(BillImportReading, AmountsAreReadAsFilesShowThem)
{
    const struct {
        const char* text;
        std::optional<Cents> expected;
    } cases[] = {
        {"1,500.00", 150000},
        {"1500", 150000},
        {"1500.5", 150050},
        {"(12.50)", -1250},
        {"-12.50", -1250},
        {"Rs. 1,234.56", 123456},
        {"₹ 99", 9900},
        {"1.500,25", 150025},      // a comma as the decimal mark
        {"12,5", 1250},
        {"1,23,456.00", 12345600},  // lakh grouping
        {"0.005", 1},              // half a cent rounds away from zero
        {"-0.005", -1},
        {"12.344", 1234},
        {".5", 50},
        {"0", 0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12.5.1", std::nullopt},
        {"1e5", std::nullopt},
        {"9999999999999999", std::nullopt},  // more than an amount holds
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAmount(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(BillImportReading, ABillCodeIsAPlainDecimalOrItsDigits)
{
    EXPECT_EQ(billCodeText(QStringLiteral(" 4711 ")), QStringLiteral("4711"));
    EXPECT_EQ(billCodeText(QStringLiteral("INV-2026/0042")), QStringLiteral("20260042"));
    EXPECT_EQ(billCodeText(QStringLiteral("INV")), QStringLiteral("0"));
    EXPECT_EQ(billCodeText(QStringLiteral("123456789012345678901234")), QStringLiteral("0"));
}

TEST(BillImportMapping, TheColumnsAreProposedFromTheHeadings)
{
    const struct {
        const char* name;
        QVector<QStringList> rows;
        Mapping expected;
    } cases[] = {
        {"usual headings under a title",
         sheet({{QStringLiteral("AIRLINK monthly invoice")},
                {},
                {QStringLiteral("Sl"), QStringLiteral("Mobile No."), QStringLiteral("Plan"), QStringLiteral("Net Amount"),
                 QStringLiteral("Invoice No")},
                {QStringLiteral("1"), QStringLiteral("9447000001"), QStringLiteral("P1"), QStringLiteral("120.00"),
                 QStringLiteral("77")}}),
         {2, 1, 3, 4}},
        {"MSISDN and Total, no code",
         sheet({{QStringLiteral("MSISDN"), QStringLiteral("Total")}, {QStringLiteral("919447000001"), QStringLiteral("5")}}),
         {0, 0, 1, -1}},
        {"net amount preferred to amount",
         sheet({{QStringLiteral("Number"), QStringLiteral("Amount"), QStringLiteral("Net Amount")}}), {0, 0, 2, -1}},
        {"bill no and bill amount each to its own",
         sheet({{QStringLiteral("Bill No"), QStringLiteral("Bill Amount"), QStringLiteral("Phone Number")}}), {0, 2, 1, 0}},
        {"headings with units",
         sheet({{QStringLiteral("Mobile Number (10 digits)"), QStringLiteral("Amount (Rs)")}}), {0, 0, 1, -1}},
        {"no headings: by what the cells hold",
         sheet({{QStringLiteral("Asha"), QStringLiteral("9447000001"), QStringLiteral("120.50")},
                {QStringLiteral("Ravi"), QStringLiteral("9447000002"), QStringLiteral("80")}}),
         {-1, 1, 2, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(guessMapping(c.rows), c.expected) << c.name;
}

TEST(BillImportMapping, SavedHeadingsMapTheNextFileWhereverItsColumnsStand)
{
    const auto march = sheet({{QStringLiteral("Connection"), QStringLiteral("Charges payable"), QStringLiteral("Ref")},
                              {QStringLiteral("9447000001"), QStringLiteral("10"), QStringLiteral("5")}});
    // Headings no usual word names: the clerk's choice is what maps it.
    Mapping chosen{0, 0, 1, 2};
    const SavedHeadings saved = headingsOf(march, chosen);
    EXPECT_EQ(saved, (SavedHeadings{QStringLiteral("Connection"), QStringLiteral("Charges payable"), QStringLiteral("Ref")}));

    const auto april = sheet({{QStringLiteral("April")},
                              {QStringLiteral("ref"), QStringLiteral("CONNECTION"), QStringLiteral("Charges  payable")},
                              {QStringLiteral("6"), QStringLiteral("9447000001"), QStringLiteral("12")}});
    EXPECT_EQ(guessMapping(april, saved), (Mapping{1, 1, 2, 0}));
    // A file without the saved headings is mapped as any other.
    EXPECT_EQ(guessMapping(sheet({{QStringLiteral("Mobile"), QStringLiteral("Amount")}}), saved), (Mapping{0, 0, 1, -1}));
}

class BillImportMatching : public ::testing::Test {
protected:
    NumberDirectory directory{QStringLiteral("PSP1"),
                              {number(QStringLiteral("9447000001"), QStringLiteral("PSP1")),
                               number(QStringLiteral("9447000002"), QStringLiteral("PSP1"), true, true,
                                      QStringLiteral("1")),
                               number(QStringLiteral("9447000003"), QStringLiteral("PSP1"), false),
                               number(QStringLiteral("9447000004"), QStringLiteral("PSP2")),
                               number(QStringLiteral("9447000005"), QStringLiteral("PSP1"), true, false),
                               number(QStringLiteral("9447000006"), QStringLiteral("PSP1")),
                               // disconnected here, in use again with this provider
                               number(QStringLiteral("9447000007"), QStringLiteral("PSP1"), false),
                               number(QStringLiteral("09447000007"), QStringLiteral("PSP1"))},
                              kDefaultPrefixes};
    QVector<QStringList> file = sheet({
        {QStringLiteral("AIRLINK invoice 2026-05")},
        {QStringLiteral("Mobile No"), QStringLiteral("Amount"), QStringLiteral("Invoice No")},
        {QStringLiteral("+91 94470 00001"), QStringLiteral("500.00"), QStringLiteral("77")},
        {QStringLiteral("9447000002"), QStringLiteral("1,250.00"), QStringLiteral("77")},
        {QStringLiteral("9447000003"), QStringLiteral("10"), QStringLiteral("77")},
        {},
        {QStringLiteral("Group B")},
        {QStringLiteral("9447000004"), QStringLiteral("20"), QStringLiteral("77")},
        {QStringLiteral("9447000005"), QStringLiteral("30"), QStringLiteral("77")},
        {QStringLiteral("9999999999"), QStringLiteral("40"), QStringLiteral("77")},
        {QStringLiteral("09447000001"), QStringLiteral("50"), QStringLiteral("77")},
        {QStringLiteral("N/A"), QStringLiteral("60"), QStringLiteral("77")},
        {QStringLiteral("9447000007"), QStringLiteral("(5.00)"), QStringLiteral("77")},
        {QStringLiteral("9447000008"), QStringLiteral(""), QStringLiteral("77")},
        {QStringLiteral("Total"), QStringLiteral("1,955.00")},
        {QStringLiteral("Thank you")},
    });
};

TEST_F(BillImportMatching, EachRowIsMatchedOrKeptWithItsReason)
{
    const Preview preview = makePreview(file, guessMapping(file), directory);
    EXPECT_EQ(preview.headerRow, 2);
    ASSERT_EQ(preview.matched.size(), 3);
    EXPECT_EQ(preview.matched[0].row, 3);
    EXPECT_EQ(preview.matched[1].row, 4);
    EXPECT_EQ(preview.matched[2].row, 13);  // a credit line of the number in use again

    const BillLine& first = preview.matched[0].line;
    EXPECT_EQ(first.trans_tel_no, QStringLiteral("9447000001"));
    EXPECT_EQ(first.emp_name, QStringLiteral("Holder of 9447000001"));
    EXPECT_EQ(first.trans_bill_code, QStringLiteral("77"));
    EXPECT_EQ(first.trans_bill_amt, QStringLiteral("500.00"));
    EXPECT_EQ(first.trans_sal_cut, QStringLiteral("Yes"));
    EXPECT_EQ(first.trans_cug, QStringLiteral("200.00"));
    EXPECT_EQ(first.trans_allowance, QStringLiteral("100.00"));
    EXPECT_EQ(first.trans_deduct_amt, QStringLiteral("200.00"));  // 500 - 200 - 100
    EXPECT_EQ(first.trans_sub_code, QStringLiteral("501"));
    EXPECT_EQ(first.trans_desig_code, QStringLiteral("G1"));
    EXPECT_EQ(preview.matched[1].line.trans_sal_cut, QStringLiteral("No"));
    EXPECT_EQ(preview.matched[1].line.trans_deduct_amt, QStringLiteral("0.00"));
    EXPECT_EQ(preview.matched[2].line.trans_tel_no, QStringLiteral("09447000007"));

    const std::vector<std::pair<int, Reason>> unmatched = {
        {5, Reason::Disconnected}, {8, Reason::OtherProvider}, {9, Reason::NoHolder}, {10, Reason::UnknownNumber},
        {11, Reason::TwiceInFile}, {12, Reason::NotANumber}, {14, Reason::NoAmount},
    };
    ASSERT_EQ(preview.unmatched.size(), static_cast<qsizetype>(unmatched.size()));
    for (size_t i = 0; i < unmatched.size(); ++i) {
        EXPECT_EQ(preview.unmatched[i].row, unmatched[i].first) << i;
        EXPECT_EQ(preview.unmatched[i].reason, unmatched[i].second) << i;
    }
    EXPECT_EQ(preview.unmatched[1].detail, QStringLiteral("PSP2"));
    EXPECT_EQ(preview.unmatched[4].detail, QStringLiteral("row 3"));
    // The title, the group heading, the total and the footnote.
    EXPECT_EQ(preview.skippedRows, 4);

    ASSERT_EQ(preview.withoutLine.size(), 1);
    EXPECT_EQ(preview.withoutLine[0].tel_no, QStringLiteral("9447000006"));

    EXPECT_EQ(preview.matchedTotal, 50000 + 125000 - 500);
    EXPECT_EQ(preview.unmatchedTotal, 1000 + 2000 + 3000 + 4000 + 5000 + 6000);
    EXPECT_EQ(preview.fileTotal(), 195500);
    EXPECT_EQ(preview.deduction, 20000);
    EXPECT_EQ(preview.companyShare(), 174500 - 20000);
    EXPECT_TRUE(reconcile(preview.fileTotal(), 195500).reconciles);
    EXPECT_EQ(reconciliationText(reconcile(preview.fileTotal(), 195000)),
              QStringLiteral("The file total is 5.00 more than the invoice total."));
    EXPECT_EQ(reconciliationText(reconcile(preview.fileTotal(), 196000)),
              QStringLiteral("The file total is 5.00 less than the invoice total."));
}

TEST_F(BillImportMatching, LinesAddedToABillSkipItsNumbersAndSortAfterIt)
{
    const Preview preview = makePreview(file, guessMapping(file), directory, {QStringLiteral("9447000002")});
    ASSERT_EQ(preview.matched.size(), 2);
    EXPECT_EQ(preview.unmatched[0].reason, Reason::AlreadyOnBill);
    EXPECT_EQ(preview.unmatched[0].row, 4);

    const QVector<BillLine> added = linesOf(preview, 25);
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0].trans_slno, QStringLiteral("30"));
    EXPECT_EQ(added[1].trans_slno, QStringLiteral("40"));
    EXPECT_EQ(linesOf(preview).value(0).trans_slno, QStringLiteral("10"));
}

TEST_F(BillImportMatching, LinesOfNumbersBilledElsewhereInTheMonthAreSetAsideInTheFilesOrder)
{
    Preview preview = makePreview(file, guessMapping(file), directory);
    const Cents fileTotal = preview.fileTotal();
    setAsideBilledElsewhere(preview, {{QStringLiteral("9447000002"), QStringLiteral("TLE0007")}});
    ASSERT_EQ(preview.matched.size(), 2);
    EXPECT_EQ(preview.matched[0].row, 3);
    EXPECT_EQ(preview.matched[1].row, 13);
    // Between the disconnected number of row 5 and the rows after it.
    EXPECT_EQ(preview.unmatched[0].row, 4);
    EXPECT_EQ(preview.unmatched[0].reason, Reason::BilledElsewhere);
    EXPECT_EQ(preview.unmatched[0].detail, QStringLiteral("TLE0007"));
    EXPECT_EQ(preview.unmatched[1].row, 5);
    EXPECT_EQ(preview.matchedTotal, 50000 - 500);
    EXPECT_EQ(preview.deduction, 20000);
    EXPECT_EQ(preview.fileTotal(), fileTotal);
}

TEST_F(BillImportMatching, AFileWithoutNumbersOrAmountsIsNoPreview)
{
    const auto noNumbers = sheet({{QStringLiteral("Mobile"), QStringLiteral("Amount")}, {QStringLiteral("x"), QStringLiteral("1")}});
    EXPECT_THROW(makePreview(noNumbers, guessMapping(noNumbers), directory), NoData);
    const auto noAmounts = sheet({{QStringLiteral("Mobile"), QStringLiteral("Amount")},
                                  {QStringLiteral("9447000001"), QStringLiteral("free")}});
    EXPECT_THROW(makePreview(noAmounts, guessMapping(noAmounts), directory), NoData);
    EXPECT_THROW(makePreview(noAmounts, Mapping{0, 0, -1, -1}, directory), NoData);
    // One column for two things.
    EXPECT_THROW(makePreview(file, Mapping{1, 0, 0, -1}, directory), NoData);
    EXPECT_THROW(makePreview(file, Mapping{1, 0, 1, 1}, directory), NoData);
}

TEST(BillImportRemarks, TheRemarkOfAnImportReplacesAnEarlierOneAndFits)
{
    Preview preview;
    EXPECT_EQ(notBilledRemark(preview), QString());
    preview.unmatched.resize(3);
    preview.unmatchedTotal = 12345;
    const QString remark = notBilledRemark(preview);
    EXPECT_EQ(remark, QStringLiteral("3 lines of the file not billed: total 123.45"));
    EXPECT_EQ(remarksWith(QStringLiteral("May bill"), remark), QStringLiteral("May bill 3 lines of the file not billed: total 123.45"));
    EXPECT_EQ(remarksWith(QStringLiteral("May bill 1 line of the file not billed: total 9.00"), remark),
              QStringLiteral("May bill 3 lines of the file not billed: total 123.45"));
    EXPECT_EQ(remarksWith(QStringLiteral("May bill 1 line of the file not billed: total 9.00"), QString()),
              QStringLiteral("May bill"));
    const QString kept = remarksWith(QString(300, QLatin1Char('x')), remark);
    EXPECT_EQ(kept.size(), 255);
    EXPECT_TRUE(kept.endsWith(remark));
}
