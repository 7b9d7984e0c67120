/*
 * Turns the rows of a provider's bill sheet into a preview of bill lines. guessMapping finds the
 * heading row and the number, amount and code columns, from saved headings, then from the usual
 * headings, then from how the cells read. makePreview reads each data row with normalisedNumber
 * and readAmount and matches it through a NumberDirectory, filling in holders only as needed. A
 * preview may then pass through setAsideBilledElsewhere before linesOf numbers the matched lines,
 * and notBilledRemark, remarksWith and reconcile report on what was left out.
 */
#include "bills/bill_import.h"

#include "bills/bill_month.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace bill_import {

namespace {

// Fewer digits than this are no telephone number (a serial number, a count).
constexpr int kLeastNumberDigits = 5;
// Rows looked at for the headings.
constexpr int kHeadingRows = 50;
// Rows looked at for columns when the file has no headings.
constexpr int kSampleRows = 200;

// Takes a normalised number, so only the digit count after separators and a trunk prefix are
// dropped decides; an empty result from text with letters is never phone-like.
bool isPhoneLike(const QString& normalised) { return normalised.size() >= kLeastNumberDigits; }

// A column of -1, or one past the end of a short row, reads as an empty cell, so ragged rows and
// unmapped columns need no checks at the call sites.
QString cell(const QStringList& row, int column)
{
    return column >= 0 && column < row.size() ? row[column] : QString();
}

// "Mobile No." -> "mobile no", "Net Amount (Rs)" -> "net amount rs".
QString headingKey(const QString& text)
{
    // Each non-alphanumeric character becomes a blank and simplified() collapses runs, so "Net
    // Amount (Rs.)" and "net amount rs" compare equal.
    QString key;
    key.reserve(text.size());
    for (const QChar c : text)
        key += c.isLetterOrNumber() ? c.toLower() : QLatin1Char(' ');
    return key.simplified();
}

// The usual headings of each column, the likeliest first.
const QStringList& numberHeadings()
{
    // Compared against headingKey output, so each entry is lower case and single-spaced; the order
    // is the rank headingRank returns, so moving an entry changes which column wins.
    static const QStringList headings = {
        QStringLiteral("msisdn"),          QStringLiteral("mobile no"),        QStringLiteral("mobile number"),
        QStringLiteral("phone no"),        QStringLiteral("phone number"),     QStringLiteral("telephone no"),
        QStringLiteral("telephone number"), QStringLiteral("tel no"),          QStringLiteral("cell no"),
        QStringLiteral("service no"),      QStringLiteral("service number"),   QStringLiteral("connection no"),
        QStringLiteral("mobile"),          QStringLiteral("phone"),            QStringLiteral("number"),
    };
    return headings;
}

// "total" comes after "amount" and "bill amount", so a sheet with both a "Total" and an "Amount"
// column maps the amount to "Amount".
const QStringList& amountHeadings()
{
    static const QStringList headings = {
        QStringLiteral("net amount"), QStringLiteral("net payable"), QStringLiteral("amount payable"),
        QStringLiteral("total amount"), QStringLiteral("bill amount"), QStringLiteral("amount due"),
        QStringLiteral("amount"), QStringLiteral("total charges"), QStringLiteral("total"),
        QStringLiteral("charges"),
    };
    return headings;
}

// Only looked for in a row that already holds a number heading, before the amount headings are
// tried.
const QStringList& codeHeadings()
{
    static const QStringList headings = {
        QStringLiteral("invoice no"), QStringLiteral("invoice number"), QStringLiteral("bill no"),
        QStringLiteral("bill number"), QStringLiteral("invoice"),
    };
    return headings;
}

// How well a heading names a column of `known`: 0 is best; an exact heading
// is better than one that begins with the usual words ("Amount (Rs)"). -1:
// not at all.
int headingRank(const QString& key, const QStringList& known)
{
    // Exact matches rank 0 to size-1 and prefix matches size to 2*size-1, so any exact heading
    // beats any prefix one; with the ten amount headings "net amount rs" ranks 10 (prefix of index
    // 0) and "amount rs" ranks 16.
    for (int i = 0; i < known.size(); ++i)
        if (key == known[i])
            return i;
    // The added blank makes the prefix a whole word, so "amounts" does not match "amount" while
    // "amount rs" does.
    for (int i = 0; i < known.size(); ++i)
        if (key.startsWith(known[i] + QLatin1Char(' ')))
            return known.size() + i;
    return -1;
}

// The column of a row whose heading names `known` best, other than `taken`.
int bestColumn(const QStringList& row, const QStringList& known, const QSet<int>& taken)
{
    // The strict comparison below keeps the leftmost column when two headings rank the same.
    int best = -1, bestRank = -1;
    for (int c = 0; c < row.size(); ++c) {
        if (taken.contains(c))
            continue;
        const int rank = headingRank(headingKey(row[c]), known);
        if (rank >= 0 && (best < 0 || rank < bestRank)) {
            best = c;
            bestRank = rank;
        }
    }
    return best;
}

// Unlike bestColumn this needs the whole heading to equal the saved one after headingKey; an empty
// saved heading never matches, which leaves that column at -1.
int columnHeaded(const QStringList& row, const QString& heading, const QSet<int>& taken = {})
{
    const QString key = headingKey(heading);
    if (key.isEmpty())
        return -1;
    for (int c = 0; c < row.size(); ++c)
        if (!taken.contains(c) && headingKey(row[c]) == key)
            return c;
    return -1;
}

// Without headings: the column whose cells read most often as numbers, and
// the one (another) whose cells read most often as amounts that are no numbers.
Mapping guessColumns(const QVector<QStringList>& rows, const QStringList& prefixes)
{
    // Per-column counts over the first kSampleRows rows, grown to the widest row seen, so a column
    // present only in longer rows still gets counted.
    QVector<int> numbers, amounts;
    for (int r = 0; r < std::min<int>(rows.size(), kSampleRows); ++r) {
        const QStringList& row = rows[r];
        if (numbers.size() < row.size()) {
            numbers.resize(row.size());
            amounts.resize(row.size());
        }
        for (int c = 0; c < row.size(); ++c) {
            // A cell counts once: phone-like wins, so a long digit string is never also counted as
            // an amount, while short digit cells count as amounts.
            if (isPhoneLike(normalisedNumber(row[c], prefixes)))
                ++numbers[c];
            else if (readAmount(row[c]))
                ++amounts[c];
        }
    }
    Mapping mapping;
    // Ties keep the leftmost column; a column with no phone-like cell is never chosen, leaving -1
    // for makePreview to reject.
    for (int c = 0; c < numbers.size(); ++c)
        if (numbers[c] > 0 && (mapping.numberColumn < 0 || numbers[c] > numbers[mapping.numberColumn]))
            mapping.numberColumn = c;
    // The number column is excluded so the two never coincide; the mapping keeps headerRow -1 and
    // codeColumn -1.
    for (int c = 0; c < amounts.size(); ++c)
        if (c != mapping.numberColumn && amounts[c] > 0
            && (mapping.amountColumn < 0 || amounts[c] > amounts[mapping.amountColumn]))
            mapping.amountColumn = c;
    return mapping;
}

// Rounds the decimal digits `whole`.`fraction` to cents, half away from zero.
std::optional<Cents> centsOf(const QString& whole, const QString& fraction)
{
    // A missing whole part (".50") reads as 0.
    const QString digits = whole.isEmpty() ? QStringLiteral("0") : whole;
    // More than 15 whole digits is refused so whole * 100 cannot overflow the 64-bit cents.
    if (digits.size() > 15)
        return std::nullopt;
    // The fraction is cut or padded to two digits: "12" and "5" give 1200 + 50 = 1250; "12" and
    // "345" give 1234 before rounding.
    Cents cents = digits.toLongLong() * 100 + fraction.left(2).leftJustified(2, QLatin1Char('0')).toLongLong();
    // Only the third fraction digit decides the rounding: "12.345" becomes 1235, "12.3449" stays
    // 1234; the sign is applied afterwards by readAmount, which makes it half away from zero.
    if (fraction.size() > 2 && fraction[2] >= QLatin1Char('5'))
        ++cents;
    return cents;
}

}  // namespace

// Empty text, or text made only of separators, gives an empty result.
QString normalisedNumber(const QString& text, const QStringList& prefixes)
{
    QString number;
    number.reserve(text.size());
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/')
            || c == QLatin1Char('(') || c == QLatin1Char(')'))
            continue;
        // A '+' is kept only before any digit; any later '+' or any other character rejects the
        // whole text.
        if (c.isDigit() || (c == QLatin1Char('+') && number.isEmpty()))
            number += c;
        else
            return {};
    }
    // The longest matching prefix wins, so with the defaults "0091..." loses "0091" rather than
    // just "0"; a number that is no longer than the prefix keeps it, so "0" alone stays "0".
    QString longest;
    for (const QString& prefix : prefixes)
        if (prefix.size() > longest.size() && number.startsWith(prefix) && number.size() > prefix.size())
            longest = prefix;
    number.remove(0, longest.size());
    // A '+' left after the prefix step (a country code not in the list) is dropped so "+44..." and
    // "44..." compare equal.
    if (number.startsWith(QLatin1Char('+')))
        number.remove(0, 1);
    return number;
}

// Parentheses and a leading minus each flip the sign, so "(-5)" reads as plus 5; a currency mark
// may stand before or after the minus.
std::optional<Cents> readAmount(const QString& text)
{
    QString t = text.simplified();
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    static const QRegularExpression currency(QStringLiteral("^(rs\\.?|inr|₹|\\$|€|£)\\s*"),
                                             QRegularExpression::CaseInsensitiveOption);
    t.remove(currency);
    if (t.startsWith(QLatin1Char('-'))) {
        negative = !negative;
        t = t.mid(1).trimmed();
        t.remove(currency);
    }
    // Blanks inside the number ("1 500") are removed before the decimal mark is chosen.
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return std::nullopt;
    // The last of a point and a comma is the decimal mark when both stand;
    // a comma alone is one when one or two digits follow it ("12,50").
    const qsizetype point = t.lastIndexOf(QLatin1Char('.'));
    const qsizetype comma = t.lastIndexOf(QLatin1Char(','));
    QChar decimal = QLatin1Char('.');
    // "1.500,50" has its comma after a point, so the comma is decimal: 150050. "12,50" has a lone
    // comma with two digits after: 1250. "1,500" has three digits after the comma, so the point
    // stays decimal and the comma is grouping: 150000.
    if (comma > point && (point >= 0 || (t.size() - comma - 1 <= 2 && t.count(QLatin1Char(',')) == 1)))
        decimal = QLatin1Char(',');
    const QChar grouping = decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    // Every grouping mark is dropped without checking where it stands, so "1,5,00" reads as
    // 150000.
    t.remove(grouping);
    // After grouping marks are gone, only digits with at most one mark may remain; anything else,
    // or a lone mark, is no amount.
    static const QRegularExpression plain(QStringLiteral("^(\\d*)(?:[.,](\\d*))?$"));
    const auto match = plain.match(t);
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()) || t.count(decimal) > 1)
        return std::nullopt;
    const auto cents = centsOf(match.captured(1), match.captured(2));
    if (!cents)
        return std::nullopt;
    return negative ? -*cents : *cents;
}

// fitsColumn decides what the Bill No cell accepts; when the trimmed text fails it, the digits
// alone are tried, and "0" is the fallback used also when there is no code column.
QString billCodeText(const QString& text)
{
    const QString code = text.trimmed();
    if (!code.isEmpty() && fitsColumn(code, BillColumn::BillNo))
        return code;
    QString digits;
    for (const QChar c : code)
        if (c.isDigit())
            digits += c;
    // A code of only letters, or whose digits still do not fit, becomes "0".
    return !digits.isEmpty() && fitsColumn(digits, BillColumn::BillNo) ? digits : QStringLiteral("0");
}

// Only the first kHeadingRows rows are searched for headings; the cell-based fallback looks at up
// to kSampleRows rows.
Mapping guessMapping(const QVector<QStringList>& rows, const SavedHeadings& saved, const QStringList& prefixes)
{
    const int scanned = std::min<int>(rows.size(), kHeadingRows);
    // Saved headings are tried only when both the number and the amount heading were saved; a
    // saved code alone is never enough.
    if (!saved.number.isEmpty() && !saved.amount.isEmpty()) {
        for (int r = 0; r < scanned; ++r) {
            Mapping mapping;
            mapping.numberColumn = columnHeaded(rows[r], saved.number);
            // The number column is passed as taken so a saved amount heading equal to the number
            // heading cannot map to the same column.
            mapping.amountColumn = columnHeaded(rows[r], saved.amount, {mapping.numberColumn});
            if (mapping.numberColumn < 0 || mapping.amountColumn < 0)
                continue;
            mapping.headerRow = r;
            // The code column is optional here: a saved code heading missing from this row leaves
            // it at -1 without rejecting the row.
            mapping.codeColumn = columnHeaded(rows[r], saved.code, {mapping.numberColumn, mapping.amountColumn});
            return mapping;
        }
    }
    // A row needs a number heading and an amount heading to be the heading row; the first such row
    // wins, even when a later row would match better.
    for (int r = 0; r < scanned; ++r) {
        Mapping mapping;
        mapping.numberColumn = bestColumn(rows[r], numberHeadings(), {});
        if (mapping.numberColumn < 0)
            continue;
        // A code heading ("Bill No") is taken before the amount's, so that
        // "Bill Amount" and "Bill No" go to their own columns.
        mapping.codeColumn = bestColumn(rows[r], codeHeadings(), {mapping.numberColumn});
        // When no code heading was found, -1 sits in the taken set, which matches no column and so
        // excludes nothing.
        mapping.amountColumn = bestColumn(rows[r], amountHeadings(), {mapping.numberColumn, mapping.codeColumn});
        if (mapping.amountColumn < 0)
            continue;
        mapping.headerRow = r;
        return mapping;
    }
    // No row of the scanned ones held both headings, so the mapping has no heading row.
    return guessColumns(rows, prefixes);
}

SavedHeadings headingsOf(const QVector<QStringList>& rows, const Mapping& mapping)
{
    // A mapping without a heading row (or one beyond the rows) gives all-empty headings, which
    // guessMapping later treats as nothing saved.
    if (mapping.headerRow < 0 || mapping.headerRow >= rows.size())
        return {};
    const QStringList& row = rows[mapping.headerRow];
    // Unmapped columns read through cell() as empty, so the saved code stays empty when no code
    // column was mapped.
    return {cell(row, mapping.numberColumn).trimmed(), cell(row, mapping.amountColumn).trimmed(),
            cell(row, mapping.codeColumn).trimmed()};
}

QString reasonText(Reason reason)
{
    switch (reason) {
    case Reason::Matched: return QStringLiteral("Matched");
    case Reason::NotANumber: return QStringLiteral("Not a telephone number");
    case Reason::NoAmount: return QStringLiteral("No amount");
    case Reason::UnknownNumber: return QStringLiteral("Unknown number");
    case Reason::Disconnected: return QStringLiteral("Disconnected");
    case Reason::OtherProvider: return QStringLiteral("Another provider's number");
    case Reason::NoHolder: return QStringLiteral("Its subscriber is no employee");
    case Reason::TwiceInFile: return QStringLiteral("Twice in the file");
    case Reason::AlreadyOnBill: return QStringLiteral("Already on the bill");
    case Reason::BilledElsewhere: return QStringLiteral("Billed in another bill of the month");
    }
    // Reached only for a value outside the enumerators, giving an empty text.
    return {};
}

// Builds both indexes once; records_ keeps the caller's order, and both indexes hold positions
// into it.
NumberDirectory::NumberDirectory(QString provider, QVector<KnownNumber> records, const QStringList& prefixes,
                                 HolderReader readHolders)
    : provider_(std::move(provider).trimmed()), prefixes_(prefixes), holderReader_(std::move(readHolders)),
      records_(std::move(records))
{
    byNumber_.reserve(records_.size());
    for (int i = 0; i < records_.size(); ++i) {
        const KnownNumber& record = records_[i];
        const QString number = normalisedNumber(record.tel_no, prefixes_);
        // A tel_no with letters normalises to empty and is left out of the index, so find reports
        // it as UnknownNumber.
        if (!number.isEmpty())
            byNumber_[number].push_back(i);
        // Provider names are compared trimmed on both sides, so stray blanks in the master do not
        // split a provider.
        if (record.inUse && record.provider.trimmed() == provider_)
            inUse_.push_back(i);
    }
}

// Without a reader nothing is read, and records that were not detailed keep hasHolder false.
void NumberDirectory::readHolders(const QSet<QString>& numbers, int mostOthers)
{
    if (!holderReader_)
        return;
    QVector<int> wanted, others;
    for (int i : std::as_const(inUse_)) {
        // Records already detailed are never asked for again, so repeated previews only read what
        // is new.
        if (records_[i].detailed)
            continue;
        if (numbers.contains(normalisedNumber(records_[i].tel_no, prefixes_)))
            wanted.push_back(i);
        else
            others.push_back(i);
    }
    // The numbers not in the file are read as well only while there are at most mostOthers of
    // them; makePreview passes kMostNamedWithoutLine.
    if (others.size() <= mostOthers)
        wanted += others;
    if (wanted.isEmpty())
        return;
    QStringList telNos;
    for (int i : std::as_const(wanted))
        telNos << records_[i].tel_no;
    // Most of the provider's numbers: read them all at once.
    const bool all = wanted.size() * 2 > inUse_.size();
    QHash<QString, std::optional<Holder>> holders = holderReader_(telNos, all);
    for (int i : std::as_const(wanted)) {
        KnownNumber& record = records_[i];
        const auto found = holders.find(record.tel_no);
        // A number the reader did not return stays not detailed, so a later call asks for it
        // again.
        if (found == holders.end())
            continue;
        // A returned but empty optional marks the record detailed with no holder, which find
        // reports as NoHolder.
        record.detailed = true;
        record.hasHolder = found->has_value();
        if (record.hasHolder)
            record.holder = std::make_shared<const Holder>(std::move(**found));
    }
}

// The pointers point into records_, so they stay valid while this directory is neither destroyed
// nor reassigned.
QVector<const KnownNumber*> NumberDirectory::inUse() const
{
    QVector<const KnownNumber*> numbers;
    numbers.reserve(inUse_.size());
    for (int i : inUse_)
        numbers.push_back(&records_[i]);
    return numbers;
}

// Call readHolders for the number first: a record not yet detailed has hasHolder false and reads
// as NoHolder. `record` is always reset; `detail` is written only for OtherProvider.
Reason NumberDirectory::find(const QString& number, const KnownNumber** record, QString* detail) const
{
    *record = nullptr;
    const auto found = byNumber_.constFind(number);
    if (found == byNumber_.cend())
        return Reason::UnknownNumber;
    const KnownNumber* otherProvider = nullptr;
    // The first record of this provider that is in use decides, whether or not it has a holder;
    // records not in use are passed over.
    for (int index : *found) {
        const KnownNumber& candidate = records_[index];
        if (!candidate.inUse)
            continue;
        if (candidate.provider.trimmed() != provider_) {
            otherProvider = &candidate;
            continue;
        }
        // A holder-less record of this provider returns at once, even when another record of the
        // same number would have one.
        if (!candidate.hasHolder)
            return Reason::NoHolder;
        *record = &candidate;
        return Reason::Matched;
    }
    // With several other providers the last one seen is named.
    if (otherProvider) {
        *detail = otherProvider->provider;
        return Reason::OtherProvider;
    }
    // Reached when every record of the number is out of use.
    return Reason::Disconnected;
}

// Throws NoData before reading anything when the mapping lacks a number or amount column or shares
// a column between roles.
Preview makePreview(const QVector<QStringList>& rows, const Mapping& mapping, NumberDirectory& numbers,
                    const QStringList& onBill)
{
    if (mapping.numberColumn < 0)
        throw NoData{QStringLiteral("No column of the file reads as telephone numbers.")};
    if (mapping.amountColumn < 0)
        throw NoData{QStringLiteral("No column of the file reads as amounts.")};
    if (mapping.amountColumn == mapping.numberColumn)
        throw NoData{QStringLiteral("The number and the amount cannot be the same column.")};
    if (mapping.codeColumn >= 0 && (mapping.codeColumn == mapping.numberColumn || mapping.codeColumn == mapping.amountColumn))
        throw NoData{QStringLiteral("The bill number cannot be the column of the number or of the amount.")};
    const QStringList& prefixes = numbers.prefixes();
    Preview preview;
    // headerRow -1 gives 0 here, matching Preview's "no headings", and the data start at row 0.
    preview.headerRow = mapping.headerRow + 1;
    const int first = mapping.headerRow + 1;
    int last = -1;  // the last row of the data
    // Scans up from the bottom for the last phone-like row, so totals and footnotes under the data
    // are left out of the data range.
    for (int r = static_cast<int>(rows.size()) - 1; r >= first && last < 0; --r)
        if (isPhoneLike(normalisedNumber(cell(rows[r], mapping.numberColumn), prefixes)))
            last = r;
    if (last < 0)
        throw NoData{QStringLiteral("No row below the headings holds a telephone number.")};

    // The bill's numbers are normalised with the same prefixes as the file's, so "+91 9447000001"
    // on the bill matches "09447000001" in the file.
    QSet<QString> billed;
    for (const QString& number : onBill)
        billed.insert(normalisedNumber(number, prefixes));
    // The holders of the numbers in the file first, in a statement or a few.
    QSet<QString> inFile;
    inFile.reserve(last - first + 1);
    preview.matched.reserve(last - first + 1);
    for (int r = first; r <= last; ++r)
        inFile.insert(normalisedNumber(cell(rows[r], mapping.numberColumn), prefixes));
    // Reads the holders before matching, since find treats a record without them as NoHolder.
    numbers.readHolders(inFile, kMostNamedWithoutLine);
    QHash<QString, int> firstRow;  // number -> its first row in the file
    bool anyAmount = false;
    // Texts that many lines share (a code, a CUG amount) are kept once.
    QSet<QString> pool;
    const auto shared = [&pool](const QString& text) { return *pool.insert(text); };
    // Walks every row so that nonblank rows outside the data range are counted as skipped; the
    // heading row never is.
    for (int r = 0; r < rows.size(); ++r) {
        if (r < first || r > last) {
            if (r != mapping.headerRow && !rows[r].join(QString()).trimmed().isEmpty())
                ++preview.skippedRows;
            continue;
        }
        const QStringList& row = rows[r];
        FileLine line;
        line.row = r + 1;
        line.numberText = cell(row, mapping.numberColumn).trimmed();
        line.amountText = cell(row, mapping.amountColumn).trimmed();
        line.number = normalisedNumber(line.numberText, prefixes);
        if (line.number == line.numberText)
            line.number = line.numberText;
        const std::optional<Cents> amount = readAmount(line.amountText);
        line.amount = amount.value_or(0);
        // The amount as the file shows it is kept only where it reads as none.
        if (amount)
            line.amountText.clear();
        line.code = shared(mapping.codeColumn >= 0 ? billCodeText(cell(row, mapping.codeColumn)) : QStringLiteral("0"));
        const bool phoneLike = isPhoneLike(line.number);
        // A row with neither a phone-like number nor a readable amount is not a line at all, so
        // its amount never enters the totals.
        if (!phoneLike && !amount) {
            // A heading of a group, a blank row: carries no money.
            if (!row.join(QString()).trimmed().isEmpty())
                ++preview.skippedRows;
            continue;
        }
        anyAmount = anyAmount || amount.has_value();
        const KnownNumber* record = nullptr;
        // The checks run in this order, so a row with an unreadable amount is NoAmount even when
        // its number is unknown.
        if (!phoneLike)
            line.reason = Reason::NotANumber;
        else if (!amount)
            line.reason = Reason::NoAmount;
        else if (firstRow.contains(line.number)) {
            line.reason = Reason::TwiceInFile;
            line.detail = QStringLiteral("row %1").arg(firstRow.value(line.number));
        } else if (billed.contains(line.number))
            line.reason = Reason::AlreadyOnBill;
        else
            line.reason = numbers.find(line.number, &record, &line.detail);
        // Records the first row of every phone-like number whatever its reason, which later also
        // keeps that number out of withoutLine.
        if (phoneLike && !firstRow.contains(line.number))
            firstRow.insert(line.number, line.row);

        // Unmatched lines add their amount, 0 when none could be read, to the unmatched total and
        // keep no bill line.
        if (line.reason != Reason::Matched) {
            preview.unmatchedTotal += line.amount;
            preview.unmatched.push_back(line);
            continue;
        }
        // The line as F1 and Enter make it for the number.
        const Holder& holder = *record->holder;
        BillLine& bill = line.line;
        bill.trans_tel_no = record->tel_no.trimmed().toUpper();
        if (bill.trans_tel_no == record->tel_no)
            bill.trans_tel_no = record->tel_no;
        bill.emp_name = holder.emp_name;
        bill.trans_bill_code = line.code;
        bill.trans_bill_amt = centsText(line.amount);
        // deductChoice, applyDeduction and cellCents turn the holder's flag, CUG and allowance
        // into the deduction; it must run after trans_bill_amt, CUG and allowance are set, and its
        // result is then shared like the other repeated texts.
        bill.trans_sal_cut = deductChoice(holder.tel_deduct_sal);
        bill.trans_cug = shared(cellAmountText(holder.tel_cug));
        bill.trans_allowance = shared(cellAmountText(holder.tel_allowance));
        bill.trans_sub_code = holder.emp_slno;
        bill.trans_unit_code = holder.emp_unit_code;
        bill.trans_comp_code = holder.comp_code;
        bill.trans_dept_code = holder.emp_dept_code;
        bill.trans_desig_code = holder.emp_desig_code;
        applyDeduction(bill);
        bill.trans_deduct_amt = shared(bill.trans_deduct_amt);
        preview.matchedTotal += line.amount;
        // The deduction is summed from the text the bill line holds, so the preview's total agrees
        // with the lines.
        preview.deduction += cellCents(bill.trans_deduct_amt);
        preview.matched.push_back(line);
    }
    // Thrown after the loop, so a file whose amount column reads as no amount on every row fails
    // even when its numbers matched nothing.
    if (!anyAmount)
        throw NoData{QStringLiteral("The amount column holds no amounts.")};
    // Numbers of the provider in use with no phone-like row in the file; they are copied, holders
    // included when readHolders read them.
    for (const KnownNumber* record : numbers.inUse())
        if (!firstRow.contains(normalisedNumber(record->tel_no, prefixes)))
            preview.withoutLine.push_back(*record);
    return preview;
}

// The totals move with each line: matchedTotal and deduction go down and unmatchedTotal up by the
// same amount, so fileTotal() stays unchanged.
void setAsideBilledElsewhere(Preview& preview, const QHash<QString, QString>& otherBills)
{
    if (otherBills.isEmpty())
        return;
    QVector<FileLine> matched;
    QVector<FileLine> setAside;
    for (FileLine& line : preview.matched) {
        // The key comes from the bill line's trans_tel_no, not the file's text; a number absent
        // from the hash reads as an empty bill name and stays matched.
        const QString other = otherBills.value(billedAgainKey(line.line.trans_tel_no));
        if (other.isEmpty()) {
            matched.push_back(std::move(line));
            continue;
        }
        line.reason = Reason::BilledElsewhere;
        line.detail = other;
        preview.matchedTotal -= line.amount;
        preview.deduction -= cellCents(line.line.trans_deduct_amt);
        preview.unmatchedTotal += line.amount;
        // The bill line is cleared, as for other unmatched lines.
        line.line = {};
        setAside.push_back(std::move(line));
    }
    preview.matched = std::move(matched);
    QVector<FileLine> unmatched;
    unmatched.reserve(preview.unmatched.size() + setAside.size());
    // Both lists are already in row order, so merging by row keeps the unmatched lines in the
    // file's order.
    std::merge(std::make_move_iterator(preview.unmatched.begin()), std::make_move_iterator(preview.unmatched.end()),
               std::make_move_iterator(setAside.begin()), std::make_move_iterator(setAside.end()),
               std::back_inserter(unmatched), [](const FileLine& a, const FileLine& b) { return a.row < b.row; });
    preview.unmatched = std::move(unmatched);
}

QVector<BillLine> linesOf(const Preview& preview, Cents lastSort)
{
    QVector<BillLine> lines;
    lines.reserve(preview.matched.size());
    // Starts at the next multiple of ten above lastSort: 37 gives 40, 40 gives 50, 0 gives 10.
    Cents sort = (lastSort / 10 + 1) * 10;
    for (const FileLine& matched : preview.matched) {
        BillLine line = matched.line;
        line.trans_slno = QString::number(sort);
        sort += 10;
        lines.push_back(line);
    }
    return lines;
}

QString notBilledRemark(const Preview& preview)
{
    const auto count = preview.unmatched.size();
    if (count == 0)
        return {};
    // The count is of unmatched lines, BilledElsewhere ones included; remarksWith recognises this
    // wording to replace it.
    return QStringLiteral("%1 %2 of the file not billed: total %3")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
        .arg(centsText(preview.unmatchedTotal));
}

QString remarksWith(const QString& remarks, const QString& remark, int most)
{
    // Matches the wording of notBilledRemark with a total written as digits, a point and two
    // decimals, with an optional minus and the blanks before it.
    static const QRegularExpression earlier(QStringLiteral("\\s*\\d+ lines? of the file not billed: total -?\\d+\\.\\d\\d"));
    QString kept = remarks;
    kept.remove(earlier);
    kept = kept.trimmed();
    if (remark.isEmpty())
        return kept.left(most);
    if (kept.isEmpty())
        return remark.left(most);
    // Room for the kept remarks is what is left after the new remark and one joining blank: with
    // most 255 and a 45-character remark, 209.
    const int room = most - static_cast<int>(remark.size()) - 1;
    if (room <= 0)
        return remark.left(most);
    // The kept remarks lose their end, never the new remark, when they are too long.
    return kept.left(room).trimmed() + QLatin1Char(' ') + remark;
}

// The difference is signed: a file short of the invoice gives a negative value.
Reconciliation reconcile(Cents fileTotal, Cents invoiceTotal)
{
    return {fileTotal == invoiceTotal, fileTotal - invoiceTotal};
}

QString reconciliationText(const Reconciliation& reconciliation)
{
    if (reconciliation.reconciles)
        return QStringLiteral("The file reconciles with the invoice total.");
    // Shown as a positive amount with "less" or "more": a file total of 1000 against 1250 gives a
    // difference of -250, written as centsText(250) "less".
    const Cents difference = reconciliation.difference;
    return QStringLiteral("The file total is %1 %2 than the invoice total.")
        .arg(centsText(difference < 0 ? -difference : difference),
             difference < 0 ? QStringLiteral("less") : QStringLiteral("more"));
}

}  // namespace bill_import
