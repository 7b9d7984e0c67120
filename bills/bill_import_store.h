#pragma once
// What the bill import reads and keeps in the database: the number master's
// records to match against, the column headings per provider, and which
// bill a file was imported into before. No widgets and no messages.
#include "bills/bill_import.h"

#include <QDate>
#include <QString>
#include <optional>

namespace bill_import_store {

// The trunk prefixes dropped from numbers before they are compared: the
// setting "Import" / "TrunkPrefixes" (comma-separated), "+91,0091,0" when unset.
QStringList trunkPrefixes();

// The numbers of the master to match a bill of `provider` against: every
// record (in use or disconnected, of every provider), with the line details
// of its subscriber where the subscriber is an employee.
bill_import::NumberDirectory numberDirectory(const QString& provider);

// The headings a provider's files were last imported by, and the version of
// that record (0 with empty headings when there is none).
struct StoredHeadings {
    bill_import::SavedHeadings headings;
    int version = 0;
    bool stored = false;
};
StoredHeadings loadHeadings(const QString& provider);
// Keeps the headings for the provider, only while the record is as loaded:
// false (nothing written) when another workstation saved other headings
// for it meanwhile. Headings equal to the loaded ones write nothing.
bool saveHeadings(const QString& provider, const bill_import::SavedHeadings& headings, const StoredHeadings& loaded);

// A bill of the financial year whose lines came from a file with that
// checksum, for the provider; nothing when there is none.
struct EarlierImport {
    QString billNo;
    QDate month;
    QString unitCode;
};
std::optional<EarlierImport> earlierImport(const QString& provider, const QString& sha256,
                                           const QString& exceptBill = {});

// The matched lines whose numbers another bill of the provider has for the
// month (in the session's unit and company; ownBill's own lines aside) set
// aside as not billed, so that a number is not billed twice unseen.
void setAsideBilledElsewhere(bill_import::Preview& preview, const QString& provider, const QDate& month,
                             const QString& ownBill);

// The SHA-256 of a file, in lower-case hex; empty when it cannot be read.
QString fileSha256(const QString& path);

}  // namespace bill_import_store
