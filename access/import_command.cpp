/*
 * Runs a provider's bill import from the command line, without windows. runImportBill parses the
 * options, checks the month and the invoice total, installs a console platform, starts up, and
 * logs in by the login's rules. It then reads the bill file and maps its columns using the
 * provider's stored headings. Next it builds a preview against the numbers in use and prints it as
 * text or CSV. With --save it refuses on any doubt, and otherwise stores a new bill and then saves
 * the headings. The exit codes tell apart: clean, not clean, usage, no server, login refused, bad
 * file and not saved.
 */
#include "access/import_command.h"

#include "bills/bill_file.h"
#include "bills/bill_import.h"
#include "bills/bill_import_store.h"
#include "bills/bill_month.h"
#include "bills/bill_store.h"
#include "bills/salary_deduction.h"
#include "core/database.h"
#include "core/error_log.h"
#include "core/messages.h"
#include "core/numbering.h"
#include "core/passwords.h"
#include "core/platform.h"
#include "core/session_context.h"
#include "core/startup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

using namespace bill_import;

namespace {

// Each message goes to standard error on a line of its own, in the local 8-bit encoding.
void say(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

// The windows' messages, questions and dialogs have no screen here: the
// messages go to standard error, every question is answered No.
class ConsolePlatform : public Platform {
public:
    // The title and the other parameters are dropped; only the trimmed text is written.
    void showMessage(MessageIcon, const QString& text, const QString&, const QString&) override { say(text.trimmed()); }
    // Every question answers false and the file choosers return empty names, so any path that
    // needs a user's answer takes its refusing branch.
    bool askYesNo(const QString&, const QString&, MessageIcon, bool) override { return false; }
    bool askOkCancel(const QString&, const QString&, MessageIcon) override { return false; }
    QString chooseSaveFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    // -1 means that no choice was made.
    int askChoice(const QString&, const QString&, const QStringList&) override { return -1; }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return false; }
    bool openWebPage(const QString&) override { return false; }
    QString applicationFolder() override { return QCoreApplication::applicationDirPath(); }
    // This only records the request; endRequested reports it to whoever asks.
    void requestEnd() override { ended_ = true; }
    bool endRequested() const override { return ended_; }

private:
    bool ended_ = false;
};

int usage()
{
    // The text goes to standard error, so standard output carries only the report.
    std::fputs("usage: corvina import-bill --provider CODE --month YYYY-MM --file FILE --user NAME --company CODE\n"
               "                          [--unit CODE] [--invoice-total AMOUNT] [--csv] [--save]\n"
               "  The bill is the unit's (the user's own unit unless --unit names another they may work in).\n"
               "  Shows how the provider's bill file matches the numbers in use; exit code 0 when every line\n"
               "  matched and the total reconciles, 1 when not. With --save the matched lines are stored as a\n"
               "  new bill (not when the invoice total is given and does not reconcile). The password is read\n"
               "  from the environment variable CORVINA_PASSWORD, else from the terminal.\n",
               stderr);
    // Both bad arguments and a bad month give this usage exit code.
    return kImportUsage;
}

struct Options {
    QString provider, month, file, user, company, unit, invoiceTotal;
    bool csv = false;
    bool save = false;
};

// Reads the options as name and value pairs, except for the two flags. For example, "--provider P1
// --csv" sets the provider and csv. A name with no value after it, or an unknown name, fails the
// whole parse.
bool parse(const QStringList& arguments, Options& o)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--csv")) {
            o.csv = true;
            continue;
        }
        if (a == QLatin1String("--save")) {
            o.save = true;
            continue;
        }
        if (i + 1 >= arguments.size())
            return false;
        // The next argument is taken as the value whatever it looks like, so "--file --csv" makes
        // "--csv" the file name. --file and --invoice-total keep their spaces, while the other
        // values are trimmed.
        const QString value = arguments[++i];
        if (a == QLatin1String("--provider"))
            o.provider = value.trimmed();
        else if (a == QLatin1String("--month"))
            o.month = value.trimmed();
        else if (a == QLatin1String("--file"))
            o.file = value;
        else if (a == QLatin1String("--user"))
            o.user = value.trimmed();
        else if (a == QLatin1String("--company"))
            o.company = value.trimmed();
        else if (a == QLatin1String("--unit"))
            o.unit = value.trimmed();
        else if (a == QLatin1String("--invoice-total"))
            o.invoiceTotal = value;
        else
            return false;
    }
    // Unit and invoice total are optional; the other five must be given.
    return !o.provider.isEmpty() && !o.month.isEmpty() && !o.file.isEmpty() && !o.user.isEmpty()
        && !o.company.isEmpty();
}

QString readPassword()
{
    // A non-empty environment variable is used as it stands; an empty one counts as unset.
    const QByteArray fromEnvironment = qgetenv("CORVINA_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    // Echo is turned off only when standard input is a terminal; piped input is read as it comes.
    const bool terminal = isatty(STDIN_FILENO);
    termios before{};
    if (terminal) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &before);
        termios quiet = before;
        // Only the echo flag is cleared, and the terminal's saved settings are put back once the
        // line is read.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    // One line is read here; logIn trims it.
    const QString password = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &before);
        std::fputs("\n", stderr);
    }
    return password;
}

// The login's rules: a known user with a password of their own, allowed to
// log in, in a company not barred to them, in their own unit or one they
// may switch to.
bool logIn(const Options& o)
{
    auto& s = session();
    // The user is looked up before the password is read, but a missing user is rejected only
    // afterwards, so the prompt appears either way.
    Recordset rs = db().query(QStringLiteral("Select * from corvina.userdetails Where user_name=?"), {o.user});
    const QString password = readPassword().trimmed();
    // The login is refused for an unknown user, an empty password, a Wrong verification, or a
    // user_login_tel other than 1.
    if (rs.eof() || password.isEmpty()
        || passwords::verify(rs.text(QStringLiteral("user_password")), password) == passwords::Check::Wrong
        || rs.integer(QStringLiteral("user_login_tel")) != 1)
        return false;
    s.userId = rs.text(QStringLiteral("user_id"));
    s.userName = rs.text(QStringLiteral("user_name"));
    s.userGroupCode = rs.text(QStringLiteral("user_group_code"));
    const QString ownUnit = rs.text(QStringLiteral("unit_code")).trimmed();
    rs.close();
    const QString unit = o.unit.isEmpty() ? ownUnit : o.unit;
    // A unit other than the user's own needs a unitaccess row for this user with unit_app_acc 0.
    if (unit != ownUnit
        && db().query(QStringLiteral("Select 1 from corvina.unitaccess where user_id=? and unit_code=? and "
                                     "unit_app_acc=0"),
                      {s.userId, unit})
               .eof())
        return false;
    s.unitCode = unit;
    s.unitName = GetUnitName(unit);
    // If GetUnitName gives no name, the login is refused.
    if (s.unitName.isEmpty())
        return false;
    // The company is looked for in the database named by the session's finYearDbName.
    Recordset company = db().query(QStringLiteral("Select comp_name from ") + checkedName(s.finYearDbName)
                                       + QStringLiteral(".acc_companymaster Where comp_code=?"),
                                   {o.company});
    if (company.eof())
        return false;
    s.compCode = o.company;
    s.compName = company.text(QStringLiteral("comp_name"));
    company.close();
    // Returns true only when compaccess has no row for this user and company, that is, when the
    // company is not barred.
    return db().query(QStringLiteral("Select 1 from corvina.compaccess where user_id=? and comp_code=?"),
                      {s.userId, s.compCode})
        .eof();
}

// A field is quoted only when it holds a comma, a double quote or a newline, and inner quotes are
// doubled: a"b,c becomes "a""b,c".
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Writes one header row, then a row for each matched line, each unmatched line and each number in
// use without a line, then five total rows; the kind column tells them apart.
void printCsv(QTextStream& out, const Preview& p)
{
    const auto row = [&out](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << csvField(f);
        out << quoted.join(QLatin1Char(',')) << '\n';
    };
    row({QStringLiteral("kind"), QStringLiteral("row"), QStringLiteral("number"), QStringLiteral("name"),
         QStringLiteral("bill_no"), QStringLiteral("amount"), QStringLiteral("deduction"), QStringLiteral("reason"),
         QStringLiteral("detail")});
    for (const FileLine& l : p.matched)
        row({QStringLiteral("matched"), QString::number(l.row), l.line.trans_tel_no, l.line.emp_name,
             l.line.trans_bill_code, l.line.trans_bill_amt, l.line.trans_deduct_amt, {}, {}});
    for (const FileLine& l : p.unmatched)
        row({QStringLiteral("not_billed"), QString::number(l.row), l.numberText, {}, {},
             l.reason == Reason::NoAmount ? l.amountText : centsText(l.amount), {}, reasonText(l.reason), l.detail});
    for (const KnownNumber& k : p.withoutLine)
        row({QStringLiteral("no_line"), {}, k.tel_no, k.holder ? k.holder->emp_name : QString(), {}, {}, {}, {}, {}});
    // The order of this array is the order of the total rows.
    const std::pair<const char*, Cents> totals[] = {{"file", p.fileTotal()}, {"matched", p.matchedTotal},
                                                    {"not_billed", p.unmatchedTotal}, {"salary_deduction", p.deduction},
                                                    {"company_share", p.companyShare()}};
    for (const auto& [what, amount] : totals)
        row({QStringLiteral("total"), {}, {}, {}, {}, centsText(amount), {}, QString::fromLatin1(what), {}});
}

// Prints the same content as the CSV in aligned columns: row numbers padded to five places,
// numbers and names left-justified, amounts right-justified to twelve.
void printText(QTextStream& out, const Preview& p)
{
    out << "Matched lines: " << p.matched.size() << '\n';
    for (const FileLine& l : p.matched)
        out << QStringLiteral("  row %1  %2  %3  bill no %4  %5  deduct %6  sal ded %7")
                   .arg(l.row, 5)
                   .arg(l.line.trans_tel_no.leftJustified(14), l.line.emp_name.leftJustified(24), l.line.trans_bill_code,
                        l.line.trans_bill_amt.rightJustified(12), l.line.trans_sal_cut, l.line.trans_deduct_amt)
            << '\n';
    out << "Not billed: " << p.unmatched.size() << '\n';
    for (const FileLine& l : p.unmatched)
        out << QStringLiteral("  row %1  %2  %3  %4%5")
                   .arg(l.row, 5)
                   .arg(l.numberText.leftJustified(16),
                        (l.reason == Reason::NoAmount ? l.amountText : centsText(l.amount)).rightJustified(12),
                        reasonText(l.reason), l.detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(l.detail))
            << '\n';
    out << "Numbers in use without a line: " << p.withoutLine.size() << '\n';
    for (const KnownNumber& k : p.withoutLine)
        out << "  " << k.tel_no.leftJustified(14) << "  " << (k.holder ? k.holder->emp_name : QString()) << '\n';
    out << "File total: " << centsText(p.fileTotal()) << "  Matched: " << centsText(p.matchedTotal)
        << "  Not billed: " << centsText(p.unmatchedTotal) << "  Salary deduction: " << centsText(p.deduction)
        << "  Company's share: " << centsText(p.companyShare()) << '\n';
}

}  // namespace

int runImportBill(int argc, char** argv, const QStringList& arguments)
{
    Options o;
    if (!parse(arguments, o))
        return usage();
    // The month comes as year and month; the first day is appended so QDate can parse it, and an
    // invalid result gives the usage code.
    const QDate month = QDate::fromString(o.month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    std::optional<Cents> invoiceTotal;
    if (!month.isValid())
        return usage();
    if (!o.invoiceTotal.isEmpty()) {
        // readAmount yields no value for text that is not an amount, and the run then stops before
        // any connection is made.
        invoiceTotal = readAmount(o.invoiceTotal);
        if (!invoiceTotal) {
            say(QStringLiteral("The invoice total \"%1\" is no amount.").arg(o.invoiceTotal));
            return kImportUsage;
        }
    }

    // The application object is created only after the arguments pass, so bad arguments end the
    // run without any startup.
    QCoreApplication app(argc, argv);
    // It is installed before runStartup, so startup messages and questions already go through the
    // console platform.
    installPlatform(std::make_unique<ConsolePlatform>());
    if (runStartup(false) != StartupResult::Ready)
        return kImportNoServer;
    auto& s = session();
    try {
        // The login's queries may throw DbError, which the outer catch handles.
        if (!logIn(o)) {
            say(QStringLiteral("Login denied: the user name, the password or the company is not right, or the "
                               "user may not log in."));
            return kImportLoginRefused;
        }
        const QString providerName = GetScalar(QStringLiteral("Select prov_name from corvina.acc_ph_ser_prov "
                                                              "where prov_code=?"),
                                               {o.provider});
        if (providerName.isEmpty()) {
            say(QStringLiteral("There is no provider %1.").arg(o.provider));
            return kImportUsage;
        }
        // The month must fall within the financial year the session opened with.
        if (!monthInYear(month, s.finYearFrom, s.finYearTo)) {
            say(monthOutsideYearText(month, s.finYearFrom, s.finYearTo).trimmed());
            return kImportUsage;
        }

        const QString name = QFileInfo(o.file).fileName();
        bill_file::Table table;
        try {
            table = bill_file::read(o.file);
        } catch (const bill_file::ReadError& e) {
            say(QStringLiteral("The file \"%1\" cannot be imported: %2").arg(name, e.reason()));
            return kImportBadFile;
        }
        // The provider's numbers in use and their prefixes, together with the headings stored from
        // earlier imports, guide the guess of which columns hold the number and the amount.
        NumberDirectory numbers = bill_import_store::numberDirectory(o.provider);
        const bill_import_store::StoredHeadings stored = bill_import_store::loadHeadings(o.provider);
        const Mapping mapping = guessMapping(table.rows, stored.headings, numbers.prefixes());
        Preview preview;
        try {
            // NoData carries a reason, which is shown with the file name.
            preview = makePreview(table.rows, mapping, numbers);
        } catch (const NoData& noData) {
            say(QStringLiteral("The file \"%1\" cannot be imported: %2").arg(name, noData.reason));
            return kImportBadFile;
        }

        // Lines for numbers billed elsewhere in this month are set aside before anything is
        // printed.
        bill_import_store::setAsideBilledElsewhere(preview, o.provider, month, {});
        QTextStream out(stdout);
        if (o.csv) {
            printCsv(out, preview);
        } else {
            const SavedHeadings headings = headingsOf(table.rows, mapping);
            out << "Import of " << name << " for " << providerName << " (" << o.provider << "), "
                << billMonthText(month) << '\n';
            // When no column holds a bill number, the report prints "(none)".
            out << "Headings in row " << preview.headerRow << "; number: " << headings.number
                << "; amount: " << headings.amount << "; bill no: " << (headings.code.isEmpty() ? QStringLiteral("(none)") : headings.code)
                << '\n';
            printText(out, preview);
        }
        std::optional<Reconciliation> reconciliation;
        if (invoiceTotal) {
            // The file's total, not the matched total, is compared with the invoice total. In CSV
            // mode the result is not printed but still counts toward the exit code.
            reconciliation = reconcile(preview.fileTotal(), *invoiceTotal);
            if (!o.csv)
                out << "Invoice total: " << centsText(*invoiceTotal) << "  " << reconciliationText(*reconciliation)
                    << '\n';
        }
        out.flush();
        // Clean means every line matched and, when an invoice total was given, it reconciles.
        const bool clean = preview.unmatched.isEmpty() && (!reconciliation || reconciliation->reconciles);
        if (!o.save)
            return clean ? kImportClean : kImportNotClean;

        // The same checks as a bill saved on the screen, and none of the
        // questions the clerk would be asked: a doubt leaves it unsaved.
        if (reconciliation && !reconciliation->reconciles) {
            say(QStringLiteral("Not saved: the file does not reconcile with the invoice total."));
            return kImportNotSaved;
        }
        // The file's SHA-256 is used both to find an earlier import of the same file and to be
        // stored with the new bill.
        const QString sha = bill_import_store::fileSha256(o.file);
        if (const auto earlier = bill_import_store::earlierImport(o.provider, sha)) {
            say(QStringLiteral("Not saved: this file was imported before, into bill %1 of %2.")
                    .arg(earlier->billNo, billMonthText(earlier->month)));
            return kImportNotSaved;
        }
        if (preview.matched.isEmpty()) {
            say(QStringLiteral("Not saved: no line of the file is a number in use with this provider."));
            return kImportNotSaved;
        }
        const QVector<BillLine> lines = linesOf(preview);
        QStringList billed;
        for (const BillLine& line : lines)
            billed << line.trans_tel_no;
        // If any number on these lines is already on another bill of this provider for the month,
        // the save stops, with one message per number.
        const QHash<QString, QString> others = otherBillsOfMonth(BillMonth{o.provider, month, {}}, billed);
        if (!others.isEmpty()) {
            for (auto it = others.cbegin(); it != others.cend(); ++it)
                say(QStringLiteral("Not saved: %1 is already billed in %2 for %3.")
                        .arg(it.key(), it.value(), billMonthText(month)));
            return kImportNotSaved;
        }
        // Only whether some line has a fault is checked; the fault itself is not reported.
        if (firstLineFault(lines).kind != LineFault::Kind::None) {
            say(QStringLiteral("Not saved: a line of the file cannot be stored as it stands."));
            return kImportNotSaved;
        }
        BillHeader header;
        // The bill number comes from the series of the company and unit; a blank number means the
        // series is not set up.
        header.tel_bill_no = GetYearNumber(billSeries(s.compCode, s.unitCode));
        if (header.tel_bill_no.trimmed().isEmpty()) {
            say(QStringLiteral("Not saved: the bill numbers of this unit and company are not set up."));
            return kImportNotSaved;
        }
        header.tel_prov_code = o.provider;
        header.tel_bill_month = month;
        header.tel_entry_date = QDate::currentDate();
        // The remark records the lines that were not billed, and the bill amount is the matched
        // total only.
        header.tel_remarks = notBilledRemark(preview);
        header.tel_bill_amt = centsText(preview.matchedTotal);
        header.tel_file_sha256 = sha;
        const bill_store::InsertResult result = bill_store::insertBill(header, lines);
        // When insertBill reports that the entry exists, the run ends as not saved.
        if (result.entryExists) {
            say(QStringLiteral("Not saved: the bill number %1 belongs to an event.").arg(header.tel_bill_no));
            return kImportNotSaved;
        }
        out << "Saved as bill " << result.billNo << " with " << lines.size() << " lines." << '\n';
        out.flush();
        // The headings are saved only after the bill is stored, so a refused run leaves the stored
        // headings as they were.
        bill_import_store::saveHeadings(o.provider, headingsOf(table.rows, mapping), stored);
        // A saved bill still exits as not clean when some lines were not billed or the totals did
        // not reconcile.
        return clean ? kImportClean : kImportNotClean;
    } catch (const DbError& e) {
        // A database error anywhere after startup is logged and described, and the run ends with
        // the not-saved code.
        error_log::write(e);
        say(describeDbError(e));
        return kImportNotSaved;
    }
}
