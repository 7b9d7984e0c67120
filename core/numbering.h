#pragma once
// Document numbering over the numbersetup tables, and the small lookups that
// the screens share.
#include "core/database.h"

#include <QString>
#include <functional>

// Next free code of a series in corvina.numbersetup. A missing series is
// fatal: the message is shown, the program is told to end, and the code is "".
QString GetNumber(const QString& seriesId);
// The same over the financial-year database's numbersetup.
QString GetYearNumber(const QString& seriesId);
// Advances a series after a save: stores NextCode(savedCode) for it. The
// numbersetup table is named with its database in front ("corvina" or the
// financial year's database).
void AdvanceSeries(const QString& database, const QString& seriesId, const QString& savedCode);

// Inside the saving transaction: locks the series row, and gives the code to
// save under: the shown code while no record holds it, else the first code
// from the series' current value on that no record holds (another
// workstation saved under the shown code meanwhile). `taken` tells whether a
// record already holds a code. Save, then AdvanceSeries with the code used.
QString ClaimCode(const QString& database, const QString& seriesId, const QString& shownCode,
                  const std::function<bool(const QString&)>& taken);

// Outside a transaction: takes the series' current code (or the first after
// it that no record holds) and moves the series past it. For a cluster, where
// a save that held the series row while it wrote its record would meet the
// saves of every other server.
QString TakeNextCode(const QString& database, const QString& seriesId,
                     const std::function<bool(const QString&)>& taken);

// The statements ClaimCode and AdvanceSeries run on a database's series, to
// prepare them ahead.
QStringList seriesStatements(const QString& database);

// The code that follows code: the digits at its end are counted up, keeping
// their width ("PSPTVM0000009" -> "PSPTVM0000010", "ABC" -> "ABC1").
QString NextCode(const QString& code);

// unit_name of a unit; a missing unit shows a message and gives "".
QString GetUnitName(const QString& unitCode);

// First column of the first row as text; "" for no row or NULL.
QString GetScalar(const QString& sql, const Params& params = {});

// Doubles every single quote; the argument holds the result as well.
QString EscapeQuotes(QString& text);

// The series ids of the program.
QString providerSeries(const QString& compCode);
QString serviceTypeSeries(const QString& compCode);
QString telephoneSeries(const QString& compCode, const QString& unitCode);
QString billSeries(const QString& compCode, const QString& unitCode);
