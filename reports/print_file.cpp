#include "reports/print_file.h"

#include "core/messages.h"
#include "core/screens.h"
#include "widgets/report_sheet.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace {

constexpr int kRuleWidth = 80;
constexpr int kTitleWidth = 40;
constexpr int kSubtitleWidth = 136;
// A row is still put on the page while no more than this many lines are used;
// a total row (three lines) then ends at line 65, and the four blank lines of
// the foot still fit in the 72.
constexpr int kLastLineForRow = 62;
constexpr int kFootLines = 4;

const QString kRule = QString(kRuleWidth, QLatin1Char('-'));

// What the printer can take: one character of the code page per character of
// the text, '?' for those outside it. Line breaks and other control
// characters inside a cell would upset the page count; they print as blanks.
// 0x80-0x9F hold no Latin-1 characters (the spooler would read Windows
// characters there), so they count as outside.
QString printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || c == 0x7F)
            out += QLatin1Char(' ');
        else if ((c >= 0x80 && c < 0xA0) || c > 0xFF)
            out += QLatin1Char('?');
        else
            out += QChar(c);
    }
    return out;
}

bool isNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

// A money cell as "0.00"; a text that is no number prints as it is.
QString money(const QVariant& value)
{
    if (!value.isValid())
        return {};
    if (value.metaType().id() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', 2);
    const QString text = value.toString();
    if (text.trimmed().isEmpty())
        return {};
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? QString::number(number, 'f', 2) : text;
}

class PrintWriter {
public:
    PrintWriter(const ReportSheet& sheet, const PrintLayout& layout) : sheet_(sheet), layout_(layout) {}

    QByteArray run()
    {
        startPage();
        const int lastRow = sheet_.usedRows();
        for (int row = kPrintFirstBodyRow; row <= lastRow; ++row) {
            const QString marker = sheet_.text(row, layout_.markerColumn);
            if (marker.isEmpty())
                break;
            if (lines_ > kLastLineForRow) {
                endPage();
                startPage();
            }
            if (marker == QLatin1String("b")) {
                line(kRule);
                line(layout_.totalOpen + bodyFields(row) + layout_.totalClose);
                line(kRule);
            } else if (marker == QLatin1String("n")) {
                line(layout_.dataOpen + bodyFields(row) + layout_.dataClose);
            }
        }
        endPage();
        return text_.toLatin1();
    }

private:
    void line(const QString& text)
    {
        text_ += text;
        text_ += QLatin1String("\r\n");
        ++lines_;
    }

    QString title(int row, int width) const { return padField(printable(sheet_.text(row, 1)), width, 'L'); }

    void startPage()
    {
        lines_ = 0;
        line(QLatin1String("\\E\\D") + title(1, kTitleWidth) + QLatin1String("\\e\\d"));
        line(QLatin1String("\\E\\C") + title(2, kTitleWidth) + QLatin1String("\\e\\c"));
        line(QLatin1String("\\D\\C") + title(3, kSubtitleWidth) + QLatin1String("\\d\\c"));
        line(kRule);
        QStringList fields;
        for (int i = 0; i < static_cast<int>(layout_.columns.size()); ++i) {
            const PrintColumn& column = layout_.columns[i];
            fields << padField(printable(sheet_.text(kPrintHeadingRow, i + 1)), column.width, column.headingAlign);
        }
        line(layout_.headingOpen + fields.join(QLatin1Char(' ')) + layout_.headingClose);
        line(kRule);
    }

    // The page is filled with blank lines to its full length.
    void endPage()
    {
        for (int i = 0; i < kFootLines; ++i)
            line(QString());
        while (lines_ < kPrintPageLines)
            line(QString());
    }

    QString bodyFields(int row) const
    {
        QStringList fields;
        for (int i = 0; i < static_cast<int>(layout_.columns.size()); ++i) {
            const PrintColumn& column = layout_.columns[i];
            const QString text = printable(column.money ? money(sheet_.value(row, i + 1)) : sheet_.text(row, i + 1));
            // A number is never cut: a lost digit would print another amount.
            // One wider than its column takes the room it needs.
            fields << (text.size() > column.width && isNumber(text) ? text
                                                                    : padField(text, column.width, column.bodyAlign));
        }
        return fields.join(QLatin1Char(' '));
    }

    const ReportSheet& sheet_;
    const PrintLayout& layout_;
    QString text_;
    int lines_ = 0;  // lines written on the page under way
};

const QString kNotPrinted = QStringLiteral("File Cannot be Printed.   ");

}  // namespace

QString padField(const QString& text, int width, char alignment)
{
    if (width <= 0)
        return {};
    if (text.size() >= width)
        return text.left(width);
    const QString blanks(width - text.size(), QLatin1Char(' '));
    return alignment == 'R' ? blanks + text : text + blanks;
}

const PrintLayout kBankSummaryPrint{
    .markerColumn = 8,
    .columns = {{3, 'L', 'L', false},
                {11, 'L', 'L', false},
                {15, 'L', 'L', false},
                {10, 'L', 'L', false},
                {12, 'L', 'L', false},
                {12, 'L', 'R', false},
                {8, 'R', 'R', true}},
    .headingOpen = QStringLiteral("\\D"),
    .headingClose = QStringLiteral("\\d"),
    .dataOpen = QStringLiteral("\\D"),
    .dataClose = QStringLiteral("\\d"),
    .totalOpen = QStringLiteral("\\D"),
    .totalClose = QStringLiteral("\\d"),
};

const PrintLayout kSalaryStatementPrint{
    .markerColumn = 12,
    .columns = {{4, 'L', 'L', false},
                {15, 'L', 'L', false},
                {20, 'L', 'L', false},
                {10, 'L', 'L', false},
                {12, 'L', 'L', false},
                {10, 'R', 'R', true},
                {10, 'R', 'R', true},
                {10, 'R', 'R', true},
                {10, 'R', 'R', true},
                {17, 'L', 'L', false},
                {8, 'L', 'L', false}},
    .headingOpen = QStringLiteral("\\D\\C"),
    .headingClose = QStringLiteral("\\d\\c"),
    .dataOpen = QStringLiteral("\\C"),
    .dataClose = QStringLiteral("\\c"),
    .totalOpen = QStringLiteral("\\D\\C"),
    .totalClose = QStringLiteral("\\d\\c"),
};

QByteArray makePrintFile(const ReportSheet& sheet, const PrintLayout& layout)
{
    return PrintWriter(sheet, layout).run();
}

bool printStatement(const ReportSheet& sheet, const PrintLayout& layout)
{
    const QString folder = platform().applicationFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("rpt.prn"));
    const QByteArray bytes = makePrintFile(sheet, layout);

    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
                   && file.flush();
    const QString writeError = file.errorString();
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    // The message says why below its usual text: a folder the clerk may not
    // write in, or a print program missing beside this one.
    if (!written) {
        showInfo(kNotPrinted + QStringLiteral("\n\nThe print file %1 could not be written: %2.")
                                   .arg(QDir::toNativeSeparators(path), writeError));
        return false;
    }
    const QString spooler = QDir(folder).filePath(QStringLiteral("rozazuzeduz"));
    if (!platform().startProgram(spooler, {QDir::toNativeSeparators(path)}, folder)) {
        showInfo(kNotPrinted + QStringLiteral("\n\nThe print program %1 could not be started.")
                                   .arg(QDir::toNativeSeparators(spooler)));
        return false;
    }
    // The print program prints on the default printer.
    const QString printer = QPrinterInfo::defaultPrinterName();
    announce(printer.isEmpty() ? QStringLiteral("Sent to the default printer")
                               : QStringLiteral("Sent to the printer ") + printer);
    return true;
}
