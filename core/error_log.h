#pragma once
// The program's log of database faults: what the driver and the server said,
// which the clerk only sees in a message's details. One file in the user's
// data folder, rotated so that it never grows past a few megabytes.
#include <QString>

class DbError;

namespace error_log {

// The log file: corvina.log in the user's data folder of the program.
QString path();
// Appends one entry (time, user, SQLSTATE, error number, the driver's text).
// Never throws: a log that cannot be written is left alone.
void write(const DbError& error) noexcept;
// The largest size of the file before it is moved aside as corvina.log.1
// (that one as .2, and so on; kKeptFiles old files are kept).
inline constexpr qint64 kMostBytes = 1024 * 1024;
inline constexpr int kKeptFiles = 3;

}  // namespace error_log
