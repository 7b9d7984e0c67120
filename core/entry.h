#pragma once
// Small helpers of the entry screens.
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

inline const QString kNewCaption = QStringLiteral("New - F2");
inline const QString kSaveCaption = QStringLiteral("Save - F5");
inline const QString kNotThisYear = QStringLiteral("You Are Not Allowed to Modify the Data of this Financial Year.   ");

// The leading number of a text as a whole number ("18" -> 18, "7a" -> 7, "x" -> 0).
long long leadingNumber(const QString& text);
// The numeric value of an amount box's text ("12.50" -> 12.5, ".00" -> 0).
double amountValue(const QString& text);
// Plain decimal text of an amount with two places.
QString amountText(double value);

bool isEnterKey(int key);

// The session's user id as a number, for the audit columns.
long long sessionUserNumber();
// "You Are Not Allowed to Modify the Data of this Financial Year." when the
// current year is not the default one; true when changes may go on.
bool yearOpenForChanges();

// Controls of the screens, named so that they can be found by their names.
QLineEdit* makeBox(QWidget* parent, const char* name, int maxLength = 100);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption);
QCheckBox* makeTick(QWidget* parent, const char* name, const QString& caption);
// The large bold title at the top of an entry screen.
QLabel* makeTitle(QWidget* parent, const QString& text);
