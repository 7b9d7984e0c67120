#pragma once
// The rows of a month statement, added up from its bill lines. A number can
// have more than one line in a month (a supplementary bill, or the same
// provider's second bill): each line's amounts go into its number's row,
// whichever bill it came in. The rows keep the order in which their first
// line came; a line that the joins bring twice (the number master keeps an
// old row of the same number) counts once.
#include "bills/salary_deduction.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

// The company's share of a line: what is left of its bill after the CUG
// amount and the salary cut; nothing when those cover the bill.
Cents companyShare(Cents bill, Cents cug, Cents cut);

struct SummedRow {
    Cents bill = 0;
    Cents cug = 0;
    Cents cut = 0;
    Cents companyPay = 0;  // the lines' shares added, each line's share on its own
};

class SummedRows {
public:
    struct Added {
        int row;     // index of the line's row
        bool isNew;  // the line starts the row: its details are the row's
    };
    // Adds a line to the row of `key` (a new row at the end for a new key),
    // unless a line of the same id was added before.
    Added add(const QString& key, const QString& lineId, Cents bill, Cents cug, Cents cut);

    const std::vector<SummedRow>& rows() const { return rows_; }
    // The sum of all rows.
    SummedRow total() const;

private:
    std::vector<SummedRow> rows_;
    QHash<QString, int> rowOf_;
    QSet<QString> lines_;
};

// A number as the statements group it: blanks aside and letter case aside, as
// the server compares it.
QString statementNumberKey(const QString& number);
