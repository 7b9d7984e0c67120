#pragma once
// The members of the company's closed user group on the Vodafone connection:
// the public numbers in use of that provider with the people who hold them.
// The list goes out as a workbook, as a contact file for the Nokia PC
// Suite, as a contact workbook for the Blackberry desktop and as vCards.
#include "core/screens.h"

class QLineEdit;
class QPushButton;
class ReportSheet;

// The N property of a vCard for a name: the last word as the family name,
// the words before it as the given names, blanks between words taken as one
// ("Ravi  Kumar " gives "Kumar;Ravi;;;"), each part escaped as vCard 3.0 writes it.
QString vCardStructuredName(const QString& name);

class frmCUGBSNL : public Screen {
    Q_OBJECT
public:
    // The member sheet's columns, from 1.
    enum MemberColumn { MobileColumn = 1, NameColumn, DepartmentColumn, UnitColumn, MailColumn, MemberLastColumn = MailColumn };
    // The member sheet: the title in row 1, the headings in row 2, members from row 3.
    static constexpr int kFirstMemberRow = 3;

    frmCUGBSNL();

    QLineEdit* txtSearch;
    QPushButton* cmdLoad;
    QPushButton* cmdExcel;
    QPushButton* cmdNotepad;
    QPushButton* CmBlackberry;
    QPushButton* cmdVCard;
    QPushButton* cmdExit;
    ReportSheet* FBook;

    // Empties the sheet and lays out the member title, headings and widths.
    void setupMembers();
    // Writes the members matching the search text from row 3 on.
    void fillMembers();
    // "View All": the members of the search text, on a fresh sheet.
    void viewAll();
    void exportWorkbook();
    // The contact text of the Nokia PC Suite.
    void exportNokia();
    // The contact workbook of the Blackberry desktop; the member list is shown again after it.
    void exportBlackberry();
    void exportVCards();

private:
    struct Member {
        QString mobile, name, department, unit, mail;
    };
    // The members as the sheet shows them, in its order.
    QList<Member> shownMembers() const;

    void setupContacts();
    void fillContacts();
};
