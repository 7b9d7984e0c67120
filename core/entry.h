#pragma once
// Small helpers of the entry screens.
#include <QString>
#include <QVariantList>

#include <optional>

class QCheckBox;
class QDate;
class QDateTime;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

inline const QString kNewCaption = QStringLiteral("New - F2");
inline const QString kSaveCaption = QStringLiteral("Save - F5");
inline const QString kNotSaved = QStringLiteral(
    "The record was not saved: it is not a record of this unit and company any more.   ");
inline const QString kNoCode = QStringLiteral("The record has no code yet. Please press New again.   ");
inline const QString kFinishEntryFirst = QStringLiteral("Please save or cancel the record being entered first.   ");
inline QString savedUnderText(const QString& code)
{
    return QStringLiteral("The code shown was taken by another entry meanwhile.\r\nThe record was saved under the code ")
        + code + QStringLiteral(".   ");
}
inline const QString kNotThisYear = QStringLiteral("You Are Not Allowed to Modify the Data of this Financial Year.   ");

// The leading number of a text as a whole number ("18" -> 18, "7a" -> 7, "x" -> 0).
long long leadingNumber(const QString& text);
// The value of an amount box's text ("12.50" -> 12.5, ".00" and "" -> 0);
// nothing for text that is no plain decimal number ("1,500.00", "12ab",
// "1e308"), so that a screen can refuse to save it.
std::optional<double> readAmount(const QString& text);
// The same for text known to be readable; unreadable text gives 0.
double amountValue(const QString& text);
// Plain decimal text of an amount with two places.
QString amountText(double value);

bool isEnterKey(int key);

// The session's user id as a number, for the audit columns.
long long sessionUserNumber();
// Whether the record that keyWhere (with its keys) picks stands as a save of
// this session stamped it at `at`: created then, or changed then to
// `version`. Asked after a commit a cluster refused, to learn whether the
// save stored all the same.
enum class Stamp { Created, Modified };
bool standsAsStamped(const QString& table, const QString& keyWhere, QVariantList keys, Stamp stamp,
                     const QDateTime& at, long long version = -1);
// "You Are Not Allowed to Modify the Data of this Financial Year." when the
// current year is not the default one; true when changes may go on.
bool yearOpenForChanges();

// Controls of the screens, named so that they can be found by their names.
// maxLength counts whole characters, as the database's column sizes do.
QLineEdit* makeBox(QWidget* parent, const char* name, int maxLength = 100);
// A date box showing "dd-MMM-yyyy" with English month abbreviations, which
// can be typed as shown ("15-Sep-2026").
QDateEdit* makeDateBox(QWidget* parent, const char* name, const QDate& date);
// A month box: month and year only (displayFormat "MMM-yyyy" shows
// "Dec-2026", "MMMM-yyyy" "December-2026"), no calendar; Up and Down (and
// the wheel) step a month whichever part the cursor is in. It starts on the
// first of date's month; a date set later keeps its day, which callers that
// store the month make the first.
QDateEdit* makeMonthBox(QWidget* parent, const char* name, const QDate& date, const QString& displayFormat);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption);
QCheckBox* makeTick(QWidget* parent, const char* name, const QString& caption);
// The large bold title at the top of an entry screen.
QLabel* makeTitle(QWidget* parent, const QString& text);

// What an entry screen is doing; each screen's setMode() turns it into
// captions, enabled states and focus. Nothing reads a caption to decide.
enum class EntryMode { Viewing, Adding, Editing };

inline bool isEntering(EntryMode mode) { return mode != EntryMode::Viewing; }

// Users 1 and 18 may change telephone numbers after they were entered.
bool mayEditNumbers();
