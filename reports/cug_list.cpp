/*
 * Lists the numbers of one provider whose rows have tel_flag and tel_status zero, with each
 * subscriber's department, unit and mail, narrowed by an optional search, and exports them as a
 * workbook, a Blackberry contact workbook, a Nokia PC Suite text file or vCard 3.0 cards. The
 * member sheet is rebuilt by setupMembers and then fillMembers. The Blackberry export puts the
 * contact sheet (setupContacts, fillContacts) in its place only while saving, then queries the
 * members again. The Nokia and vCard exports read the members back from the sheet as shown, so
 * they follow the search in force when it was filled. Text files go through writeFile, which
 * writes the whole file or leaves the old one as it was.
 */
#include "reports/cug_list.h"

#include "core/database.h"
#include "core/entry.h"
#include "core/export_file.h"
#include "core/guard.h"
#include "core/messages.h"
#include "core/session_context.h"
#include "widgets/report_sheet.h"
#include "widgets/search_box.h"
#include "widgets/sheet_export.h"
#include "widgets/sheet_styles.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>

namespace {

// Serves as the window title, the sheet's title cell and the title of the registered key table.
const QString kTitle = QStringLiteral("CUG List - Vodafone");
// Written as the company of every contact in the Blackberry, Nokia and vCard exports.
const QString kCompanyText = QStringLiteral("Vodafone@Corvina");
// Each export has a name and a remembered folder of its own, so that one
// does not overwrite another by default.
const QString kWorkbookName = QStringLiteral("CUG List");
const QString kBlackberryName = QStringLiteral("CUG Contacts Blackberry");
const QString kNokiaName = QStringLiteral("CUG Contacts Nokia PC Suite");
const QString kVCardName = QStringLiteral("CUG Contacts");
const ExportKind kWorkbookExport = workbookExport(QStringLiteral("CugList"));
const ExportKind kBlackberryExport = workbookExport(QStringLiteral("CugBlackberry"));
// These two kinds name their file filter and extension directly, where the workbook kinds come
// from workbookExport.
const ExportKind kNokiaExport{QStringLiteral("CugNokia"), QStringLiteral("Text Files"), QStringLiteral("txt")};
const ExportKind kVCardExport{QStringLiteral("CugVCard"), QStringLiteral("vCard Files"), QStringLiteral("vcf")};
const QString kFont = QStringLiteral("ARIAL");

// The contact sheet of the Blackberry workbook, from 1; headings in row 1.
enum ContactColumn { ContactNameColumn = 1, ContactPhoneColumn, ContactMailColumn, ContactCompanyColumn,
                     ContactLastColumn = ContactCompanyColumn };
constexpr int kFirstContactRow = 2;

// The numbers of the closed user group's provider, with their people. The
// search, when there is one, adds four markers.
QString memberQuery(const QString& selectList, bool searching)
{
    // The select list is joined straight to "from", so every caller's list ends with a space.
    QString sql = selectList + QStringLiteral(
        "from corvina.acc_telnomaster Left Outer Join za0910.hr_employee on "
        "za0910.hr_employee.emp_slno=acc_telnomaster.tel_sub_code Left Outer Join za0910.hr_department on "
        "dept_code=emp_dept_code and za0910.hr_department.comp_code='QZ' Left Outer join za0910.hr_designation on "
        "desig_code=emp_desig_code and za0910.hr_designation.comp_code='QZ' Left Outer Join corvina.acc_companymaster "
        "on corvina.acc_companymaster.comp_code=za0910.hr_employee.comp_code Left Outer Join  corvina.unitmaster on "
        "corvina.unitmaster.unit_code=za0910.hr_employee.emp_unit_code where tel_provider_code='PSPTVM0000002' ");
    // Every like clause names '!' as its escape character, so the bound pattern must escape with
    // '!'; the parentheses keep the ors from swallowing the conditions added after them.
    if (searching)
        sql += QStringLiteral(" and (tel_no like ? escape '!' or emp_name like ? escape '!' or dept_name like ? "
                              "escape '!' or  unit_name like ? escape '!')");
    sql += QStringLiteral(" and tel_flag=0 and tel_status=0");
    return sql;
}


// With an empty search the SQL has no placeholders and no parameters are bound; otherwise the same
// pattern is bound four times, once each for number, name, department and unit.
Recordset runMemberQuery(const QString& selectList, const QString& search)
{
    Params params;
    if (!search.isEmpty())
        params = Params(4, containsPattern(search));
    return db().query(memberQuery(selectList, !search.isEmpty()), params);
}

// Text in one byte a character: Latin-1, anything beyond it as '?'.
QByteArray singleByte(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Going by code points rather than UTF-16 units, a character outside the BMP becomes a single
    // '?'; for example U+00E9 gives byte 0xE9 and U+20AC gives '?'.
    for (const char32_t c : text.toUcs4())
        bytes += c <= 0xFF ? static_cast<char>(c) : '?';
    return bytes;
}

// Writes a whole file or none of it; the reason of a failure is shown, a
// success told in the status bar.
void writeFile(const ExportKind& kind, const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The && chain stops at the first failure, and commit runs only after every byte is written;
    // an uncommitted QSaveFile drops its temporary file, so an existing file at path stays as it
    // was.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        showCritical(QStringLiteral("The file %1 could not be written:%2%3")
                         .arg(QDir::toNativeSeparators(path), QString::fromLatin1(kCrLf), file.errorString()));
        return;
    }
    exportWritten(kind, path);
}

// A property value as vCard 3.0 writes it.
QString vCardText(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Backslash, comma and semicolon get a leading backslash: "A,B;C" becomes "A\,B\;C".
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\n");
            if (i + 1 < value.size() && value[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Examples: "  Ann  Lee Brown " gives "Brown;Ann Lee;;;", a single word "Ann" gives "Ann;;;;", and
// an empty name gives ";;;;".
QString vCardStructuredName(const QString& name)
{
    // The last word is the family name, the words before it the given names.
    QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString family = words.isEmpty() ? QString() : words.takeLast();
    return vCardText(family) + QLatin1Char(';') + vCardText(words.join(QLatin1Char(' '))) + QStringLiteral(";;;");
}

namespace {

// One content line in UTF-8, folded after 75 octets without splitting a
// character; every line ends with CRLF.
QByteArray vCardLine(const QString& line)
{
    // Folding works on UTF-8 octets, not characters: a line of 100 ASCII bytes gives 75 bytes,
    // CRLF, a space and the last 25 bytes.
    const QByteArray utf8 = line.toUtf8();
    QByteArray out;
    qsizetype start = 0;
    int room = 75;
    while (utf8.size() - start > room) {
        qsizetype cut = start + room;
        // A byte of the form 10xxxxxx continues a character, so the cut moves back until the next
        // line starts on a lead byte; the cut > start guard stops it at the line's start.
        while (cut > start && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;  // back to the first byte of a character
        out += utf8.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        room = 74;  // the leading space counts
    }
    out += utf8.mid(start);
    out += "\r\n";
    return out;
}

}  // namespace

namespace {
// The keys match those bound by setFunctionKeys in the constructor; the Nokia, Blackberry and
// vCard buttons have no key.
[[maybe_unused]] const ScreenKeyTable& kKeys = screens::registerKeys({QStringLiteral("frmCUGBSNL"), kTitle,
                                                     {
                                                         {Qt::Key_F5, {}, QStringLiteral("View All"), QStringLiteral("cmdLoad")},
                                                         {Qt::Key_F11, {}, QStringLiteral("Excel"), QStringLiteral("cmdExcel")},
                                                         {Qt::Key_F9, {}, QStringLiteral("Exit"), QStringLiteral("cmdExit")},
                                                     }});
}  // namespace

frmCUGBSNL::frmCUGBSNL()
{
    setWindowTitle(kTitle);
    txtSearch = makeBox(this, "txtSearch");
    cmdLoad = makeButton(this, "cmdLoad", QStringLiteral("View All"));
    cmdExcel = makeButton(this, "cmdExcel", QStringLiteral("Excel"));
    cmdNotepad = makeButton(this, "cmdNotepad", QStringLiteral("Nokia PC Suite"));
    CmBlackberry = makeButton(this, "CmBlackberry", QStringLiteral("Blackberry"));
    cmdVCard = makeButton(this, "cmdVCard", QStringLiteral("vCard"));
    cmdExit = makeButton(this, "cmdExit", QStringLiteral("Exit"));
    FBook = new ReportSheet(this);
    FBook->setObjectName(QStringLiteral("FBook"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Search"), this), 0, 0);
    layout->addWidget(txtSearch, 0, 1);
    layout->addWidget(FBook, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdLoad, cmdExcel, cmdNotepad, CmBlackberry, cmdVCard, cmdExit})
        buttons->addWidget(b);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    FBook->setMinimumSize(900, 380);
    selectAllOnFocus({txtSearch});

    // The buttons go through guardedSlot, while the function keys below call the same methods
    // directly.
    connect(cmdLoad, &QPushButton::clicked, this, guardedSlot([this] { viewAll(); }));
    connect(cmdExcel, &QPushButton::clicked, this, guardedSlot([this] { exportWorkbook(); }));
    connect(cmdNotepad, &QPushButton::clicked, this, guardedSlot([this] { exportNokia(); }));
    connect(CmBlackberry, &QPushButton::clicked, this, guardedSlot([this] { exportBlackberry(); }));
    connect(cmdVCard, &QPushButton::clicked, this, guardedSlot([this] { exportVCards(); }));
    connect(cmdExit, &QPushButton::clicked, this, &frmCUGBSNL::closeScreen);
    // The keys of the other lists: View All F5, to a workbook F11, Exit F9.
    setFunctionKeys({
        {Qt::Key_F5, [this] { viewAll(); }},
        {Qt::Key_F11, [this] { exportWorkbook(); }},
        {Qt::Key_F9, [this] { closeScreen(); }},
    });

    // Gives the sheet its title and headings before any member is filled in.
    setupMembers();
    // The list follows the search as it is typed; emptied, it shows every member.
    refillAsTyped(txtSearch, [this] { viewAll(); });
}

void frmCUGBSNL::setupMembers()
{
    struct Heading {
        MemberColumn column;
        const char* text;
        int width;
    };
    static const Heading headings[] = {
        {MobileColumn, "Mobile", 3000},     {NameColumn, "Name", 6000}, {DepartmentColumn, "Department", 5000},
        {UnitColumn, "Unit", 6000},         {MailColumn, "e-mail", 6000},
    };
    FBook->beginFill();
    FBook->clearAll();
    FBook->setLastColumn(MemberLastColumn);
    SheetStyle title = sheetstyles::body(10, false, kFont);
    title.bold = true;
    FBook->setText(1, MobileColumn, kTitle);
    FBook->setStyle(1, MobileColumn, title);
    // The title runs on over the columns beside it, as a spreadsheet shows it.
    FBook->setSpan(0, 0, 1, MemberLastColumn);
    for (const Heading& h : headings) {
        FBook->setSheetColumnWidth(h.column, h.width);
        FBook->setText(2, h.column, QString::fromLatin1(h.text));
    }
    FBook->setRowStyle(2, MobileColumn, MemberLastColumn, sheetstyles::heading(10, kFont));
    FBook->endFill();
}

void frmCUGBSNL::fillMembers()
{
    // The columns are read by position, so this order (number, name, department, unit, mail) must
    // match the rs.text indexes below.
    Recordset rs = runMemberQuery(QStringLiteral("Select tel_no,emp_name,dept_name,unit_name,emp_mail "),
                                  txtSearch->text());
    const SheetStyle plain = sheetstyles::body(10, false, kFont);
    const SheetFill filling(*FBook);
    // Members start at kFirstMemberRow under the headings in row 2; the row moves on together with
    // the recordset.
    for (int row = kFirstMemberRow; !rs.eof(); rs.next(), ++row) {
        // The last column first: the row gets its full width at once.
        FBook->setText(row, MailColumn, rs.text(4));
        FBook->setText(row, MobileColumn, rs.text(0));
        FBook->setText(row, NameColumn, rs.text(1));
        FBook->setText(row, DepartmentColumn, rs.text(2));
        FBook->setText(row, UnitColumn, rs.text(3));
        FBook->setRowStyle(row, MobileColumn, MemberLastColumn, plain);
    }
}

void frmCUGBSNL::viewAll()
{
    // A fresh sheet: a shorter list leaves nothing of a longer one behind.
    setupMembers();
    fillMembers();
}

void frmCUGBSNL::setupContacts()
{
    struct Heading {
        ContactColumn column;
        const char* text;
        int width;
    };
    static const Heading headings[] = {
        {ContactNameColumn, "Name", 9000},
        {ContactPhoneColumn, "Business Phone", 6000},
        {ContactMailColumn, "E-mail Address", 5000},
        {ContactCompanyColumn, "Company", 6000},
    };
    FBook->beginFill();
    FBook->clearAll();
    FBook->setLastColumn(ContactLastColumn);
    for (const Heading& h : headings) {
        FBook->setSheetColumnWidth(h.column, h.width);
        FBook->setText(1, h.column, QString::fromLatin1(h.text));
    }
    FBook->setRowStyle(1, ContactNameColumn, ContactLastColumn, sheetstyles::heading(10, kFont));
    FBook->endFill();
}

void frmCUGBSNL::fillContacts()
{
    Recordset rs = runMemberQuery(
        QStringLiteral("Select tel_no,emp_name,emp_dept_code,emp_unit_code,dept_name,unit_name,emp_mail "),
        txtSearch->text());
    // The indexes are looked up by name once, before the loop, rather than taken by position.
    const int telNo = rs.column(QStringLiteral("tel_no")), empName = rs.column(QStringLiteral("emp_name")),
              unitCode = rs.column(QStringLiteral("emp_unit_code")), deptName = rs.column(QStringLiteral("dept_name")),
              mail = rs.column(QStringLiteral("emp_mail"));
    const SheetStyle plain = sheetstyles::body(10, false, kFont);
    const SheetFill filling(*FBook);
    for (int row = kFirstContactRow; !rs.eof(); rs.next(), ++row) {
        FBook->setText(row, ContactCompanyColumn, kCompanyText);
        // The Name cell joins employee name, department name and unit code with ", ".
        FBook->setText(row, ContactNameColumn,
                       rs.text(empName) + QStringLiteral(", ") + rs.text(deptName) + QStringLiteral(", ")
                           + rs.text(unitCode));
        FBook->setText(row, ContactPhoneColumn, rs.text(telNo));
        FBook->setText(row, ContactMailColumn, rs.text(mail));
        FBook->setRowStyle(row, ContactNameColumn, ContactLastColumn, plain);
    }
}

void frmCUGBSNL::exportWorkbook()
{
    exportSheetPlain(*FBook, kWorkbookExport, kWorkbookName);
}

void frmCUGBSNL::exportBlackberry()
{
    // The contact sheet is on show only while it is saved; the member list
    // comes back whatever happened meanwhile.
    auto showMembers = [this] {
        setupMembers();
        fillMembers();
    };
    // The exception is rethrown after the members are put back, so the caller still sees it;
    // putting them back runs the member query again with the search as it stands.
    try {
        setupContacts();
        fillContacts();
        exportSheetPlain(*FBook, kBlackberryExport, kBlackberryName);
    } catch (...) {
        showMembers();
        throw;
    }
    showMembers();
}

// Reads the sheet rather than the database, up to its last used row; rows with no mobile number
// are skipped.
QList<frmCUGBSNL::Member> frmCUGBSNL::shownMembers() const
{
    QList<Member> members;
    const int last = FBook->usedRows();
    for (int row = kFirstMemberRow; row <= last; ++row) {
        Member m{FBook->text(row, MobileColumn), FBook->text(row, NameColumn), FBook->text(row, DepartmentColumn),
                 FBook->text(row, UnitColumn), FBook->text(row, MailColumn)};
        if (!m.mobile.isEmpty())
            members << m;
    }
    return members;
}

void frmCUGBSNL::exportNokia()
{
    // Only the first member row is checked, before any file dialog opens: an empty sheet writes
    // nothing.
    if (FBook->text(kFirstMemberRow, MobileColumn).isEmpty())
        return;
    const QString path = chooseExportFile(kNokiaExport, kNokiaName);
    if (path.isEmpty())
        return;
    QString text;
    bool first = true;
    for (const Member& m : shownMembers()) {
        // Each entry ends in CRLF, one more CRLF goes between entries and one after the last; two
        // members thus give two three-line blocks with a blank line between them and one at the
        // end.
        if (!first)
            text += QStringLiteral("\r\n");
        first = false;
        text += QStringLiteral("First name:\t") + m.name + QStringLiteral(" - ") + m.department + QStringLiteral(" - ")
            + m.unit + QStringLiteral("\r\n");
        text += QStringLiteral("Company:\t") + kCompanyText + QStringLiteral("\r\n");
        text += QStringLiteral("General mobile:\t") + m.mobile + QStringLiteral("\r\n");
    }
    text += QStringLiteral("\r\n");
    // Goes through singleByte, so any character beyond Latin-1 in a name, department or unit is
    // written as '?'.
    writeFile(kNokiaExport, path, singleByte(text));
}

void frmCUGBSNL::exportVCards()
{
    const QList<Member> members = shownMembers();
    // With no member shown, no file dialog opens and nothing is written.
    if (members.isEmpty())
        return;
    const QString path = chooseExportFile(kVCardExport, kVCardName);
    if (path.isEmpty())
        return;
    QByteArray bytes;
    for (const Member& m : members) {
        bytes += vCardLine(QStringLiteral("BEGIN:VCARD"));
        bytes += vCardLine(QStringLiteral("VERSION:3.0"));
        // FN is the whole name; a number without a person still needs one.
        const QString name = m.name.trimmed();
        bytes += vCardLine(QStringLiteral("FN:") + vCardText(name.isEmpty() ? m.mobile : name));
        bytes += vCardLine(QStringLiteral("N:") + vCardStructuredName(m.name));
        bytes += vCardLine(QStringLiteral("ORG:") + vCardText(kCompanyText));
        bytes += vCardLine(QStringLiteral("TEL;TYPE=CELL:") + vCardText(m.mobile));
        // EMAIL is written only when there is a mail, and each card ends with END:VCARD.
        if (!m.mail.isEmpty())
            bytes += vCardLine(QStringLiteral("EMAIL;TYPE=INTERNET:") + vCardText(m.mail));
        bytes += vCardLine(QStringLiteral("END:VCARD"));
    }
    // Every line came from vCardLine, so the bytes are UTF-8 with CRLF endings.
    writeFile(kVCardExport, path, bytes);
}

