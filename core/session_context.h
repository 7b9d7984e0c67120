#pragma once
// The one process-wide record of the session: who is logged in, in which
// company, unit and financial year, plus the values handed between screens.
#include <QDate>
#include <QString>
#include <array>
#include <memory>

class Connection;

struct SessionContext {
    QString appVersion;
    QString serverAddress;
    std::unique_ptr<Connection> connection;

    QDate finYearFrom;
    QDate finYearTo;
    QString finYearPeriod;
    QString finYearDbName;
    bool finYearIsDefault = false;

    QString unitCode;
    QString unitName;
    QString compCode;
    QString compName;

    QString userId;
    QString userName;
    QString userGroupCode;
    bool userType = false;

    QString openRecordKey;
    std::array<QString, 11> pickValues;  // pickValue1 .. pickValue11

    QString& pickValue(int n) { return pickValues.at(static_cast<size_t>(n - 1)); }

    SessionContext();
    ~SessionContext();
};

// The session record; created empty on first use, lives until the program ends.
SessionContext& session();

// The open connection of the session. Throws DbError when none is open.
Connection& db();

// Forget everything (used when a test starts a new program run).
void resetSession();
