#pragma once
// Records that a screen edits carry a version (the column row_version), which
// every update raises by one. A screen remembers the version it loaded and
// writes an update only where key and version still match; when no row
// matches, nothing is written and the clerk is told who changed the record
// and when.
#include "core/database.h"

#include <QDate>
#include <QString>
#include <QTime>

inline constexpr const char* kVersionColumn = "row_version";

// Who changed a record last and when, from its audit columns
// (modified_by, modified_date, modified_time).
struct ChangeStamp {
    bool found = false;  // the row is there
    QString userName;    // empty when unknown
    QDate date;
    QTime time;
};

// The stamp of the one row of `table` (a qualified name such as
// "corvina.acc_ph_ser_type", aliased t in `where`) that `where` finds with
// `key`. Nothing found gives an empty stamp.
ChangeStamp readChangeStamp(const QString& table, const QString& where, const Params& key);

// "This bill was changed on another workstation by USER at 10:42 after you
// opened it. " followed by `rest`. The day is named when it is not today.
QString changedElsewhereText(const QString& what, const ChangeStamp& stamp, const QString& rest);

// The usual ending for an edit that was refused: the input stays.
QString keptOnScreenText(const QString& what);

// Why an update of the row that `where` finds with `key` wrote nothing: the
// row is gone (`gone`), or another workstation changed it
// (changedElsewhereText with `rest`).
QString notWrittenText(const QString& table, const QString& where, const Params& key, const QString& what,
                       const QString& rest, const QString& gone);
