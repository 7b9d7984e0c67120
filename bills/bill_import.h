#pragma once
// A provider's bill file turned into bill lines, free of widgets and of the
// database: which row holds the headings, which columns hold the number, the
// amount and the bill code, how a number and an amount are read, how each
// row of the file is matched to a number in use, and the totals of the
// preview. The numbers in use come from the caller (bills/bill_import_store.h).
#include "bills/bill_lines.h"
#include "bills/salary_deduction.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace bill_import {

// The trunk prefixes dropped from a number when none is set.
inline const QStringList kDefaultPrefixes = {QStringLiteral("+91"), QStringLiteral("0091"), QStringLiteral("0")};

// A number as it is compared: blanks, dashes, dots, slashes and brackets
// dropped, then the longest of the prefixes it begins with ("+91 94470-00001"
// and "(0)9447000001" are both "9447000001"). Text with a letter, or with no
// digit, is no number: empty.
QString normalisedNumber(const QString& text, const QStringList& prefixes = kDefaultPrefixes);

// An amount as a file shows it: "1,500.00", "1500", "Rs. 1,500.00",
// "(12.50)" and "-12.50" (credits), rounded to the cent half away from zero;
// nothing for empty text or text that is no amount.
std::optional<Cents> readAmount(const QString& text);

// A bill code cell as the Bill No cell takes it: a plain decimal as it
// stands, otherwise its digits ("INV-2026/0042" -> "20260042"); "0" when it
// has none or more than the column keeps.
QString billCodeText(const QString& text);

// Which column (0-based) holds what; -1 when none.
struct Mapping {
    int headerRow = -1;  // 0-based row of the headings; -1: the file has none
    int numberColumn = -1;
    int amountColumn = -1;
    int codeColumn = -1;
    bool operator==(const Mapping&) const = default;
};

// The headings a provider's files were mapped with last time, kept per
// provider (bills/bill_import_store.h). Empty texts for a column not mapped.
struct SavedHeadings {
    QString number;
    QString amount;
    QString code;
    bool operator==(const SavedHeadings&) const = default;
};

// The mapping proposed for a sheet: with saved headings, the first row (of
// the first 50) that holds the saved number and amount headings; otherwise
// the first row that holds a usual heading of a number ("Mobile No",
// "MSISDN", "Number" ...) and of an amount ("Amount", "Total", "Net Amount"
// ...), the bill code's ("Invoice No", "Bill No" ...) when there is one.
// Without such a row: no heading row, and the columns whose cells read most
// often as numbers and as amounts.
Mapping guessMapping(const QVector<QStringList>& rows, const SavedHeadings& saved = {},
                     const QStringList& prefixes = kDefaultPrefixes);
// The headings of a mapping, to be saved for the provider.
SavedHeadings headingsOf(const QVector<QStringList>& rows, const Mapping& mapping);

// Why a row of the file is not a line of the bill.
enum class Reason {
    Matched,
    NotANumber,      // the number cell reads as no telephone number
    NoAmount,        // the amount cell reads as no amount
    UnknownNumber,   // no such number in the number master
    Disconnected,    // the number is disconnected
    OtherProvider,   // in use with another provider
    NoHolder,        // in use with this provider, but its subscriber is not an employee
    TwiceInFile,     // an earlier row of the file has the same number
    AlreadyOnBill,   // the bill already has a line of the number (lines added)
    BilledElsewhere, // another bill of the provider for the month has a line of it
};
QString reasonText(Reason reason);

// What F1 gives a line of a number in use: the subscriber's name, the
// deduct flag (tel_deduct_sal), CUG, allowance, and the employee's serial,
// unit, company, department and designation.
struct Holder {
    QString emp_name, tel_deduct_sal, tel_cug, tel_allowance, emp_slno, emp_unit_code, comp_code, emp_dept_code,
        emp_desig_code;
};

// A record of the number master, as the matching needs it.
struct KnownNumber {
    QString tel_no;
    QString provider;
    bool inUse = false;
    // Whether the subscriber is an employee, and the line's details: read
    // for the numbers in use a preview needs them for (detailed).
    bool detailed = true;
    bool hasHolder = false;
    std::shared_ptr<const Holder> holder;
};

// One row of the file that holds a number or an amount.
struct FileLine {
    int row = 0;          // 1-based, as the sheet numbers it
    QString numberText;   // as the file shows it
    QString number;       // normalised
    QString amountText;   // as the file shows it
    Cents amount = 0;
    QString code;         // for the Bill No cell
    Reason reason = Reason::Matched;
    QString detail;       // the other provider, or the row the number stood in first
    BillLine line;        // the bill line, when matched
};

struct Preview {
    QVector<FileLine> matched;    // in the file's order
    QVector<FileLine> unmatched;  // in the file's order
    QVector<KnownNumber> withoutLine;  // the provider's numbers in use with no row in the file
    int headerRow = 0;            // 1-based; 0 when the file has none
    int skippedRows = 0;          // rows above the headings and below the data
    Cents matchedTotal = 0;
    Cents unmatchedTotal = 0;
    Cents deduction = 0;
    Cents fileTotal() const { return matchedTotal + unmatchedTotal; }
    Cents companyShare() const { return matchedTotal - deduction; }
};

// The numbers a preview is matched against, by normalised number: the
// master's records of each (a number may have records of several providers,
// and disconnected ones). Built once per provider and reused.
class NumberDirectory {
public:
    // Reads the holders of the provider's numbers in use given (their tel_no):
    // each by its number, or (when all) with all of the provider's read at
    // once, which is quicker when they are most of them.
    using HolderReader = std::function<QHash<QString, std::optional<Holder>>(const QStringList& telNos, bool all)>;

    // `provider` is the bill's; the records are every record of the master.
    // Records that are not detailed get their holders from `readHolders`
    // when a preview needs them.
    NumberDirectory(QString provider, QVector<KnownNumber> records, const QStringList& prefixes,
                    HolderReader readHolders = {});
    const QString& provider() const { return provider_; }
    const QStringList& prefixes() const { return prefixes_; }
    // The holders of the provider's numbers in use among `numbers`
    // (normalised), and of those not among them while they are no more than
    // `mostOthers`, read where they are not yet.
    void readHolders(const QSet<QString>& numbers, int mostOthers);
    // The record a line of the bill is made of (in use with the provider,
    // with a holder), or the reason there is none.
    Reason find(const QString& number, const KnownNumber** record, QString* detail) const;
    // The provider's numbers in use, in the master's order.
    QVector<const KnownNumber*> inUse() const;

private:
    QString provider_;
    QStringList prefixes_;
    HolderReader holderReader_;
    QVector<KnownNumber> records_;
    QHash<QString, QVector<int>> byNumber_;  // normalised number -> records
    QVector<int> inUse_;                     // the provider's records in use
};

// The preview of a sheet under a mapping. The data are the rows below the
// headings down to the last row whose number cell reads as a number: rows
// below it (an invoice total, a footnote) are skipped, and rows within it
// that hold anything in the number or amount cell are lines, matched or not.
// `onBill` are the numbers of lines the bill has already (when lines are
// added to them): those rows are not matched again.
// Throws NoData when no row of the data reads as a number with an amount.
struct NoData {
    QString reason;
};
// The names of the numbers without a line are read while they are no more
// than this many (a file of another provider would leave thousands).
inline constexpr int kMostNamedWithoutLine = 2000;
Preview makePreview(const QVector<QStringList>& rows, const Mapping& mapping, NumberDirectory& numbers,
                    const QStringList& onBill = {});

// Moves the matched lines whose numbers another bill of the provider has for
// the month (`otherBills`: billedAgainKey of the number -> that bill) to the
// lines not billed, in the file's order, with the totals.
void setAsideBilledElsewhere(Preview& preview, const QHash<QString, QString>& otherBills);

// The bill lines of the matched rows, in the file's order, with their
// deductions, and sort values 10, 20, ... after `lastSort`.
QVector<BillLine> linesOf(const Preview& preview, Cents lastSort = 0);

// "N lines of the file not billed: total X", for the bill's remarks; empty
// when every line was matched.
QString notBilledRemark(const Preview& preview);
// The remarks with the remark of an import: an earlier such remark is
// replaced; the whole is kept within `most` characters.
QString remarksWith(const QString& remarks, const QString& remark, int most = 255);

// How the file total stands against the invoice total the clerk typed.
struct Reconciliation {
    bool reconciles = false;
    Cents difference = 0;  // file total - invoice total
};
Reconciliation reconcile(Cents fileTotal, Cents invoiceTotal);
QString reconciliationText(const Reconciliation& reconciliation);

}  // namespace bill_import
