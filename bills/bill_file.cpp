#include "bills/bill_file.h"

#include <QByteArrayMatcher>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>

#include <freexl.h>
#include <orcus/csv_parser.hpp>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace bill_file {
namespace {

// Bounds that keep a hostile or broken file from taking all memory: a bill
// has some thousands of lines, far below them.
constexpr qint64 kMostRows = 2'000'000;
constexpr qint64 kMostColumns = 16'384;  // Excel's and LibreOffice's last column, XFD
constexpr qint64 kMostCells = 10'000'000;
constexpr qint64 kMostPartBytes = 1LL << 30;
// Small parts looked at to tell a zip's kind.
constexpr qint64 kMostLabelBytes = 1 << 20;
constexpr int kStepsPerReport = 4096;

const QString kPassword = QStringLiteral(
    "The workbook is protected by a password. Save it without a password and import it again.");
const QString kNotAWorkbook = QStringLiteral("The file is not a workbook or a CSV file.");

// A count as the messages write it, "2,000,000", whatever the locale.
QString countText(qint64 n) { return QLocale(QLocale::English).toString(n); }

QString damaged(const QString& why) { return QStringLiteral("The file is damaged: ") + why; }

// Reports the share of the work done at the start, every few thousand steps
// and at the end; the caller's "no" becomes Cancelled.
class Ticker {
public:
    explicit Ticker(const Progress& progress) : progress_(progress) {}

    void start() { report(0); }
    void finish() { report(1); }
    // The steps that follow cover the share of the work from `from` to `to`.
    void span(double from, double to)
    {
        from_ = from;
        to_ = to;
    }
    // One more row (or shared string) read; `done` is how far the current span is.
    void step(double done)
    {
        if (++steps_ % kStepsPerReport == 0)
            report(from_ + (to_ - from_) * std::clamp(done, 0.0, 1.0));
    }

private:
    void report(double share)
    {
        if (progress_ && !progress_(share))
            throw Cancelled();
    }

    const Progress& progress_;
    double from_ = 0;
    double to_ = 1;
    qint64 steps_ = 0;
};

// The rows of a sheet as they are filled in. Empty texts are not stored: the
// rows end at their last text and the table at its last row with one, as a
// sheet's styled but empty cells would otherwise stretch them.
class Cells {
public:
    void put(qint64 row, qint64 column, QString text)
    {
        if (text.isEmpty())
            return;
        if (column < 0 || column >= kMostColumns)
            throw ReadError(damaged(QStringLiteral("a cell lies beyond the last column, XFD.")));
        QStringList& cells = rowAt(row);
        if (column >= cells.size()) {
            spend(column + 1 - cells.size());
            cells.resize(column + 1);
        }
        // A text the column had just before (a plan, an invoice number, a
        // rental) shares that one's memory.
        if (column >= lastInColumn_.size())
            lastInColumn_.resize(column + 1);
        QString& last = lastInColumn_[column];
        if (text == last) {
            cells[column] = last;
            return;
        }
        last = text;
        cells[column] = std::move(text);
    }
    // A whole row at once (shared, so a repeated row costs little).
    void putRow(qint64 row, const QStringList& cells)
    {
        if (cells.isEmpty())
            return;
        QStringList& stored = rowAt(row);
        spend(cells.size() - stored.size());
        stored = cells;
    }
    bool isEmpty() const { return rows_.isEmpty(); }
    QVector<QStringList> take() { return std::move(rows_); }

private:
    QStringList& rowAt(qint64 row)
    {
        if (row < 0 || row >= kMostRows)
            throw ReadError(QStringLiteral("The sheet has more than %1 rows, too many for a bill.").arg(countText(kMostRows)));
        if (row >= rows_.size()) {
            if (row >= rows_.capacity())
                rows_.reserve(std::max<qint64>(row + 1, rows_.capacity() * 2));
            rows_.resize(row + 1);
        }
        return rows_[row];
    }
    void spend(qint64 cells)
    {
        cells_ += cells;
        if (cells_ > kMostCells)
            throw ReadError(QStringLiteral("The sheet has more than %1 cells, too many for a bill.").arg(countText(kMostCells)));
    }

    QVector<QStringList> rows_;
    QVector<QString> lastInColumn_;
    qint64 cells_ = 0;
};

void checkSheetIndex(int sheet, qsizetype count)
{
    if (count == 0)
        throw ReadError(QStringLiteral("The workbook holds no sheets."));
    if (sheet < 0 || sheet >= count)
        throw ReadError(QStringLiteral("The workbook has no sheet number %1: it has %2.").arg(sheet + 1).arg(count));
}

Table finish(const QStringList& names, int sheet, Cells& cells, Ticker& ticker)
{
    if (cells.isEmpty())
        throw ReadError(QStringLiteral("The sheet \"%1\" is empty.").arg(names.at(sheet)));
    ticker.finish();
    return Table{names.at(sheet), names, cells.take()};
}

// A number as plain decimal text: whole numbers of up to 15 digits in full,
// others to the 15 significant digits a spreadsheet keeps, so that a stored
// 0.30000000000000004 reads "0.3".
QString numberText(double value)
{
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value))
        return QString::number(value);
    if (magnitude < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    if (magnitude < 1e-9 || magnitude >= 1e15)
        return QString::number(value, 'g', 15);
    const int decimals = 15 - (static_cast<int>(std::floor(std::log10(magnitude))) + 1);
    QString text = QString::number(value, 'f', std::max(decimals, 0));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString numberText(QStringView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? numberText(value) : text.toString();
}

// ---------------------------------------------------------------- zip

// libzip's error in the program's words.
QString zipFailure(zip_error_t* error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
        return damaged(QStringLiteral("its zip directory is missing or broken; it may have been cut short."));
    case ZIP_ER_INCONS:
    case ZIP_ER_INVAL:  // a part's header is not where the directory puts it
        return damaged(QStringLiteral("its zip directory does not match its contents."));
    case ZIP_ER_CRC:
        return damaged(QStringLiteral("a part of it fails its checksum."));
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return damaged(QStringLiteral("a part of it cannot be uncompressed."));
    case ZIP_ER_EOF:
        return damaged(QStringLiteral("it ends in the middle of a part."));
    case ZIP_ER_MULTIDISK:
        return damaged(QStringLiteral("it is one piece of a zip split over several files."));
    case ZIP_ER_COMPNOTSUPP:
        return damaged(QStringLiteral("a part of it is compressed in a way this program cannot read."));
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return kPassword;
    case ZIP_ER_MEMORY:
        return QStringLiteral("There is not enough memory to read the file.");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return QStringLiteral("The file cannot be read (%1).").arg(QString::fromUtf8(zip_error_strerror(error)));
    default:
        return damaged(QString::fromUtf8(zip_error_strerror(error)) + QLatin1Char('.'));
    }
}

QString zipFailure(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = zipFailure(&error);
    zip_error_fini(&error);
    return text;
}

class Zip {
public:
    explicit Zip(const QString& path)
    {
        int code = ZIP_ER_OK;
        archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!archive_)
            throw ReadError(zipFailure(code));
    }
    ~Zip() { zip_discard(archive_); }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // The part's index, -1 when there is none. Names are matched without
    // regard to case, as Excel does.
    zip_int64_t find(const QString& name) const
    {
        return zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }
    bool has(const QString& name) const { return find(name) >= 0; }
    zip_t* archive() const { return archive_; }

private:
    zip_t* archive_ = nullptr;
};

// The size a part says it uncompresses to, past kMostPartBytes only by one.
qint64 partSize(const Zip& zip, zip_int64_t index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(zip.archive(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return 0;
    return static_cast<qint64>(std::min<zip_uint64_t>(stat.size, kMostPartBytes + 1));
}

// One part of a zip, uncompressed as it is read, so that a large sheet is
// never held whole; it stops at kMostPartBytes, where a zip bomb would go on.
class ZipPart final : public QIODevice {
public:
    ZipPart(const Zip& zip, zip_int64_t index, const QString& name) : name_(name), size_(partSize(zip, index))
    {
        if (size_ > kMostPartBytes)
            throw ReadError(tooLarge());
        file_ = zip_fopen_index(zip.archive(), index, 0);
        if (!file_)
            throw ReadError(zipFailure(zip_get_error(zip.archive())));
        open(QIODevice::ReadOnly);
    }
    ~ZipPart() override
    {
        if (file_)
            zip_fclose(file_);
    }

    bool isSequential() const override { return true; }
    const QString& name() const { return name_; }
    // How far the reading is, 0 to 1.
    double done() const { return size_ > 0 ? double(delivered_) / double(size_) : 0; }
    // Throws why the reading stopped early, if it did.
    void checkRead() const
    {
        if (!failure_.isEmpty())
            throw ReadError(failure_);
    }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        if (!failure_.isEmpty())
            return -1;
        const zip_int64_t read = zip_fread(file_, data, static_cast<zip_uint64_t>(most));
        if (read < 0) {
            failure_ = zipFailure(zip_file_get_error(file_));
            return -1;
        }
        delivered_ += read;
        if (delivered_ > kMostPartBytes) {
            failure_ = tooLarge();
            return -1;
        }
        return read;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QString tooLarge() const
    {
        return QStringLiteral("The file's part %1 uncompresses to more than %2 GB: it is not a bill.")
            .arg(name_)
            .arg(kMostPartBytes >> 30);
    }

    QString name_;
    zip_file_t* file_ = nullptr;
    qint64 size_ = 0;
    qint64 delivered_ = 0;
    QString failure_;
};

// A part of the zip read as XML, as it is uncompressed.
class XmlPart {
public:
    XmlPart(const Zip& zip, zip_int64_t index, const QString& name) : device_(zip, index, name)
    {
        xml.setDevice(&device_);
    }
    double done() const { return device_.done(); }
    // Throws when the part could not be read, or not as XML, as far as it was.
    void check()
    {
        if (xml.hasError()) {
            // Damaged compressed data often uncompresses to bad XML before its
            // checksum is reached: read on, so that the zip's reason comes first.
            char sink[64 * 1024];
            while (device_.read(sink, sizeof sink) > 0) {
            }
        }
        device_.checkRead();
        if (xml.hasError())
            throw ReadError(damaged(QStringLiteral("its part %1 is not well-formed XML (line %2: %3)")
                                        .arg(device_.name())
                                        .arg(xml.lineNumber())
                                        .arg(xml.errorString())));
    }

    QXmlStreamReader xml;

private:
    ZipPart device_;
};

// The start of a small part, enough to tell a zip's kind; empty when there is none.
QByteArray labelPart(const Zip& zip, const QString& name)
{
    const zip_int64_t index = zip.find(name);
    if (index < 0)
        return {};
    ZipPart part(zip, index, name);
    QByteArray bytes = part.read(kMostLabelBytes);
    part.checkRead();
    return bytes;
}

QStringView attribute(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1String(name));
}

// ---------------------------------------------------------------- xlsx

struct Relation {
    QString type;
    QString target;  // the part's name in the zip
};

QString folderOf(const QString& part) { return part.left(part.lastIndexOf(QLatin1Char('/')) + 1); }

// A relationship's target as a part's name: a URI, absolute
// ("/xl/worksheets/sheet1.xml", as openpyxl writes) or relative to the
// folder of the part that refers to it ("worksheets/sheet1.xml", "../x").
QString resolveTarget(const QString& folder, QStringView target)
{
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    const QString path = decoded.startsWith(QLatin1Char('/')) ? decoded : folder + decoded;
    QStringList pieces;
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("..")) {
            if (!pieces.isEmpty())
                pieces.removeLast();
        } else if (piece != QLatin1String(".")) {
            pieces << piece;
        }
    }
    return pieces.join(QLatin1Char('/'));
}

// The relationships of a part, by their id; those of part "dir/name" are in
// "dir/_rels/name.rels", those of the package in "_rels/.rels".
QHash<QString, Relation> readRelations(const Zip& zip, const QString& part)
{
    QHash<QString, Relation> relations;
    const QString folder = folderOf(part);
    const QString name = folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
    const zip_int64_t index = zip.find(name);
    if (index < 0)
        return relations;
    XmlPart rels(zip, index, name);
    while (!rels.xml.atEnd()) {
        if (rels.xml.readNext() != QXmlStreamReader::StartElement || rels.xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = rels.xml.attributes();
        if (attribute(attributes, "TargetMode") == u"External")
            continue;
        relations.insert(attribute(attributes, "Id").toString(),
                         {attribute(attributes, "Type").toString(), resolveTarget(folder, attribute(attributes, "Target"))});
    }
    rels.check();
    return relations;
}

QString relatedPart(const QHash<QString, Relation>& relations, QStringView typeEnd)
{
    for (const Relation& relation : relations)
        if (relation.type.endsWith(typeEnd))
            return relation.target;
    return {};
}

// The text of a shared string <si> or an inline string <is>: plain <t>, or
// the <t> of its rich runs <r>; phonetic hints <rPh> are not part of it.
QString richText(QXmlStreamReader& xml)
{
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t") {
            text += xml.readElementText();
        } else if (xml.name() == u"r") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"t")
                    text += xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return text;
}

QStringList readSharedStrings(XmlPart& part, Ticker& ticker)
{
    QStringList strings;
    QXmlStreamReader& xml = part.xml;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
            strings << richText(xml);
            ticker.step(part.done());
        }
    }
    part.check();
    return strings;
}

// A cell reference "AB12" as a 0-based column and row, -1 for a missing part.
std::pair<qint64, qint64> cellPosition(QStringView reference)
{
    qint64 column = 0;
    qint64 row = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u >= u'A' && u <= u'Z')
            column = std::min(column * 26 + (u - u'A' + 1), kMostColumns + 1);
        else if (u >= u'0' && u <= u'9')
            row = std::min(row * 10 + (u - u'0'), kMostRows + 1);
    }
    return {column - 1, row - 1};
}

// A <c> element's value as text, by its type t: shared string, inline
// string, formula's string result, boolean, error, or number.
QString xlsxCellText(QXmlStreamReader& xml, const QString& type, const QStringList& strings)
{
    QString value;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v")
            value = xml.readElementText();
        else if (xml.name() == u"is")
            value = richText(xml);
        else
            xml.skipCurrentElement();  // the formula <f>, extensions
    }
    if (value.isEmpty())
        return value;  // a styled cell, whatever its type
    if (type == u"s") {
        bool ok = false;
        const qsizetype index = value.toLongLong(&ok);
        if (!ok || index < 0 || index >= strings.size())
            throw ReadError(damaged(QStringLiteral("a cell refers to a shared text that is not there.")));
        return strings.at(index);
    }
    if (type == u"b")
        return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == u"e")
        return {};
    if (type.isEmpty() || type == u"n")
        return numberText(value);
    return value;  // "str", "inlineStr", "d"
}

// The cells of a worksheet's <sheetData>; a row or cell without its
// position follows the one before.
void readWorksheet(XmlPart& part, const QStringList& strings, Cells& cells, Ticker& ticker)
{
    QXmlStreamReader& xml = part.xml;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheetData")
            break;
    }
    qint64 row = -1;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"row") {
            xml.skipCurrentElement();
            continue;
        }
        const qint64 number = attribute(xml.attributes(), "r").toLongLong();
        row = number > 0 ? number - 1 : row + 1;
        qint64 column = -1;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes attributes = xml.attributes();
            const auto [referredColumn, referredRow] = cellPosition(attribute(attributes, "r"));
            column = referredColumn >= 0 ? referredColumn : column + 1;
            const QString type = attribute(attributes, "t").toString();
            cells.put(referredRow >= 0 ? referredRow : row, column, xlsxCellText(xml, type, strings));
        }
        ticker.step(part.done());
    }
    part.check();
}

zip_int64_t findPart(const Zip& zip, const QString& name, const QString& missing)
{
    const zip_int64_t index = name.isEmpty() ? -1 : zip.find(name);
    if (index < 0)
        throw ReadError(damaged(missing));
    return index;
}

Table xlsxFrom(const Zip& zip, int sheet, Ticker& ticker)
{
    ticker.start();
    QString workbook = relatedPart(readRelations(zip, QString()), u"/officeDocument");
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    QStringList names;
    QStringList ids;
    {
        XmlPart part(zip, findPart(zip, workbook, QStringLiteral("its workbook part is missing.")), workbook);
        while (!part.xml.atEnd()) {
            if (part.xml.readNext() != QXmlStreamReader::StartElement || part.xml.name() != u"sheet")
                continue;
            const QXmlStreamAttributes attributes = part.xml.attributes();
            QString id;
            for (const QXmlStreamAttribute& a : attributes)
                if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                    id = a.value().toString();
            names << attribute(attributes, "name").toString();
            ids << id;
        }
        part.check();
    }
    checkSheetIndex(sheet, names.size());

    const QHash<QString, Relation> relations = readRelations(zip, workbook);
    const QString sheetName = relations.value(ids.at(sheet)).target;
    const zip_int64_t sheetIndex =
        findPart(zip, sheetName, QStringLiteral("the part of sheet \"%1\" is missing.").arg(names.at(sheet)));
    QString stringsName = relatedPart(relations, u"/sharedStrings");
    if (stringsName.isEmpty())
        stringsName = folderOf(workbook) + QStringLiteral("sharedStrings.xml");
    const zip_int64_t stringsIndex = zip.find(stringsName);

    // The share of the work is the share of the two parts' bytes read.
    const double stringsBytes = double(partSize(zip, stringsIndex));
    const double stringsShare = stringsBytes / std::max(1.0, stringsBytes + double(partSize(zip, sheetIndex)));
    QStringList strings;
    if (stringsIndex >= 0) {
        ticker.span(0, stringsShare);
        XmlPart part(zip, stringsIndex, stringsName);
        strings = readSharedStrings(part, ticker);
    }
    ticker.span(stringsShare, 1);
    Cells cells;
    XmlPart part(zip, sheetIndex, sheetName);
    readWorksheet(part, strings, cells, ticker);
    return finish(names, sheet, cells, ticker);
}

// ---------------------------------------------------------------- ods
// content.xml is read here rather than through liborcus's ods import, which
// (0.17) drops currency, percentage, boolean and time cells, string formula
// results, all but a cell's last paragraph and repeated rows' copies.

const QLatin1String kOfficeNs("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QLatin1String kTableNs("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QLatin1String kTextNs("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

qint64 repeats(const QXmlStreamAttributes& attributes, const char* name)
{
    return std::max<qint64>(1, attributes.value(kTableNs, QLatin1String(name)).toLongLong());
}

// The text of a paragraph and the spans in it: <text:s text:c="n"/> are n
// spaces, <text:tab/> and <text:line-break/> their characters; notes and
// comments are not part of it.
void appendParagraph(QXmlStreamReader& xml, QString& text)
{
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            return;
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"s") {
                const qint64 count = xml.attributes().value(kTextNs, QLatin1String("c")).toLongLong();
                text += QString(std::clamp<qint64>(count, 1, 1000), QLatin1Char(' '));
                xml.skipCurrentElement();
            } else if (xml.name() == u"tab") {
                text += QLatin1Char('\t');
                xml.skipCurrentElement();
            } else if (xml.name() == u"line-break") {
                text += QLatin1Char('\n');
                xml.skipCurrentElement();
            } else if (xml.name() == u"note" || xml.name() == u"annotation") {
                xml.skipCurrentElement();
            } else {
                appendParagraph(xml, text);
            }
            break;
        default:
            break;
        }
    }
}

// "PT10H30M05S" as "10:30:05".
QString durationText(QStringView value)
{
    int fields[3] = {0, 0, 0};
    int field = -1;
    qint64 number = 0;
    bool fraction = false;
    for (const QChar c : value) {
        if (c.isDigit() && !fraction) {
            number = std::min<qint64>(number * 10 + c.digitValue(), 1'000'000);
        } else if (c == u'.') {
            fraction = true;  // seconds are kept whole, as a bill shows them
        } else {
            field = c == u'H' ? 0 : c == u'M' ? 1 : c == u'S' ? 2 : -1;
            if (field >= 0)
                fields[field] = int(number);
            number = 0;
            fraction = false;
        }
    }
    if (field < 0)
        return value.toString();
    return QStringLiteral("%1:%2:%3")
        .arg(fields[0], 2, 10, QLatin1Char('0'))
        .arg(fields[1], 2, 10, QLatin1Char('0'))
        .arg(fields[2], 2, 10, QLatin1Char('0'));
}

// The paragraphs of a cell, a line each.
QString odsParagraphs(QXmlStreamReader& xml)
{
    QString text;
    bool first = true;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"p" || xml.name() == u"h") {
            if (!first)
                text += QLatin1Char('\n');
            first = false;
            appendParagraph(xml, text);
        } else {
            xml.skipCurrentElement();  // comments, drawings
        }
    }
    return text;
}

// A <table:table-cell>'s value as text, by its office:value-type; a formula
// cell holds its result the same way. A string is in the cell's paragraphs,
// unless an office:string-value gives it; so is any value whose attribute is
// missing.
QString odsCellText(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const auto office = [&](const char* name) { return attributes.value(kOfficeNs, QLatin1String(name)); };
    const QStringView type = office("value-type");
    QString text;
    if (type == u"float" || type == u"currency" || type == u"percentage") {
        text = numberText(office("value"));
    } else if (type == u"boolean") {
        text = office("boolean-value") == u"true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == u"date") {
        text = office("date-value").toString();
        text.replace(QLatin1Char('T'), QLatin1Char(' '));
        if (text.endsWith(QLatin1String(" 00:00:00")))
            text.chop(9);
    } else if (type == u"time") {
        text = durationText(office("time-value"));
    } else {
        text = office("string-value").toString();
    }
    if (text.isEmpty())
        return odsParagraphs(xml);
    xml.skipCurrentElement();
    return text;
}

// One <table:table-row>'s texts, with repeated cells in full; trailing empty
// cells (a row's styled remainder, repeated to the last column) are left out.
QStringList odsRow(QXmlStreamReader& xml)
{
    QStringList texts;
    qint64 column = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"table-cell" && xml.name() != u"covered-table-cell") {
            xml.skipCurrentElement();
            continue;
        }
        const qint64 count = repeats(xml.attributes(), "number-columns-repeated");
        const QString text = odsCellText(xml);
        if (!text.isEmpty()) {
            if (column + count > kMostColumns)
                throw ReadError(damaged(QStringLiteral("a cell lies beyond the last column, XFD.")));
            texts.resize(column);
            for (qint64 i = 0; i < count; ++i)
                texts << text;
        }
        column = std::min(column + count, kMostColumns + 1);
    }
    return texts;
}

// The rows of the <table:table> the reader is at, also those within header
// rows and row groups.
void odsTable(XmlPart& part, Cells& cells, Ticker& ticker)
{
    QXmlStreamReader& xml = part.xml;
    qint64 row = 0;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement && xml.name() == u"table-row") {
            const qint64 count = repeats(xml.attributes(), "number-rows-repeated");
            const QStringList texts = odsRow(xml);
            if (!texts.isEmpty()) {
                for (qint64 i = 0; i < count; ++i)
                    cells.putRow(row + i, texts);
            }
            row = std::min(row + count, kMostRows + 1);
            ticker.step(part.done());
        } else if (token == QXmlStreamReader::StartElement) {
            ++depth;
        }
    }
}

Table odsFrom(const Zip& zip, int sheet, Ticker& ticker)
{
    ticker.start();
    // An encrypted document keeps its parts readable as zip entries, but not as XML.
    if (labelPart(zip, QStringLiteral("META-INF/manifest.xml")).contains("encryption-data"))
        throw ReadError(kPassword);
    const QString name = QStringLiteral("content.xml");
    XmlPart part(zip, findPart(zip, name, QStringLiteral("its part content.xml is missing.")), name);
    QStringList names;
    Cells cells;
    while (!part.xml.atEnd()) {
        if (part.xml.readNext() != QXmlStreamReader::StartElement || part.xml.name() != u"table"
            || part.xml.namespaceUri() != kTableNs)
            continue;
        names << part.xml.attributes().value(kTableNs, QLatin1String("name")).toString();
        if (names.size() - 1 == sheet)
            odsTable(part, cells, ticker);
        else
            part.xml.skipCurrentElement();
    }
    part.check();
    checkSheetIndex(sheet, names.size());
    return finish(names, sheet, cells, ticker);
}

// ---------------------------------------------------------------- xls

QString xlsFailure(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("The file cannot be read.");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("There is not enough memory to read the file.");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return kNotAWorkbook;  // another Office document: Word's, Outlook's
    default:
        return damaged(QStringLiteral("its Excel 97-2003 records cannot be read (FreeXL error %1).").arg(code));
    }
}

QString xlsCellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    default:
        return {};
    }
}

Table xlsFrom(const QString& path, int sheet, Ticker& ticker)
{
    ticker.start();
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    const std::unique_ptr<const void, int (*)(const void*)> book(handle, freexl_close);
    if (opened != FREEXL_OK)
        throw ReadError(xlsFailure(opened));
    unsigned int password = 0;
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        throw ReadError(kPassword);
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    QStringList names;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name);
        names << QString::fromUtf8(name);
    }
    checkSheetIndex(sheet, names.size());

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(sheet)) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        throw ReadError(damaged(QStringLiteral("the sheet \"%1\" cannot be read.").arg(names.at(sheet))));
    Cells cells;
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, row, column, &cell) == FREEXL_OK)
                cells.put(row, column, xlsCellText(cell));
        }
        ticker.step(double(row + 1) / rows);
    }
    return finish(names, sheet, cells, ticker);
}

// ---------------------------------------------------------------- csv

bool isUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const auto* const end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // The lead byte tells how many bytes follow and the range of the
        // first, which excludes overlong forms and surrogates.
        int more = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (*p >= 0xC2 && *p <= 0xDF) {
            more = 1;
        } else if (*p >= 0xE0 && *p <= 0xEF) {
            more = 2;
            low = *p == 0xE0 ? 0xA0 : 0x80;
            high = *p == 0xED ? 0x9F : 0xBF;
        } else if (*p >= 0xF0 && *p <= 0xF4) {
            more = 3;
            low = *p == 0xF0 ? 0x90 : 0x80;
            high = *p == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p <= more || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= more; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += more + 1;
    }
    return true;
}

// Windows-1252: Latin-1 but for the printable characters it puts at 0x80-0x9F
// (the five it leaves undefined map to the control characters, as Windows does).
QString fromWindows1252(const char* text, qsizetype size)
{
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString decoded(size, Qt::Uninitialized);
    QChar* out = decoded.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<uchar>(text[i]);
        out[i] = c >= 0x80 && c < 0xA0 ? QChar(kHigh[c - 0x80]) : QChar(c);
    }
    return decoded;
}

// Moves the text from `from` to the start (past a byte-order mark) and makes
// every line end a line feed: the parser knows no other, and a quoted last
// cell followed by a carriage return would not parse.
void toLineFeeds(QByteArray& bytes, qsizetype from)
{
    const qsizetype firstReturn = bytes.indexOf('\r', from);
    if (from == 0 && firstReturn < 0)
        return;
    char* const begin = bytes.data();
    char* out = begin;
    const char* in = begin + from;
    const char* const end = begin + bytes.size();
    while (in < end) {
        if (*in == '\r') {
            *out++ = '\n';
            if (++in < end && *in == '\n')
                ++in;
        } else {
            *out++ = *in++;
        }
    }
    bytes.truncate(out - begin);
}

// The separator that splits the first lines most consistently into more than
// one cell: the one whose most frequent cell count above one is met by the
// most lines. Quoted separators and line breaks do not count.
char findSeparator(const QByteArray& bytes)
{
    constexpr qsizetype kSampleBytes = 64 * 1024;
    constexpr int kSampleLines = 50;
    const QByteArray sample = QByteArray::fromRawData(bytes.constData(), std::min(bytes.size(), kSampleBytes));
    const bool whole = sample.size() == bytes.size();
    char best = ',';
    std::pair<int, int> bestScore{0, 0};  // lines meeting the count, the count
    for (const char separator : {',', ';', '\t'}) {
        QHash<int, int> linesByCount;
        int cells = 1;
        bool quoted = false;
        bool blank = true;
        int lines = 0;
        for (qsizetype i = 0; i < sample.size() && lines < kSampleLines; ++i) {
            const char c = sample.at(i);
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && c == separator) {
                ++cells;
            } else if (!quoted && c == '\n') {
                if (!blank) {
                    ++linesByCount[cells];
                    ++lines;
                }
                cells = 1;
                blank = true;
                continue;
            }
            blank = false;
        }
        if (whole && !blank)
            ++linesByCount[cells];
        for (auto it = linesByCount.cbegin(); it != linesByCount.cend(); ++it) {
            const std::pair<int, int> score{it.value(), it.key()};
            if (it.key() > 1 && score > bestScore) {
                bestScore = score;
                best = separator;
            }
        }
    }
    return best;
}

// The csv parser's handler: each row's cells into the table.
class CsvRows {
public:
    CsvRows(Cells& cells, Ticker& ticker, const QByteArray& bytes, bool utf8)
        : cells_(cells), ticker_(ticker), begin_(bytes.constData()), size_(std::max<qsizetype>(1, bytes.size())),
          utf8_(utf8)
    {
    }

    void begin_parse() {}
    void end_parse() {}
    void begin_row() { column_ = 0; }
    void end_row()
    {
        ++row_;
        ticker_.step(double(at_ - begin_) / double(size_));
    }
    void cell(const char* p, size_t n, bool transient)
    {
        if (n > 0)
            cells_.put(row_, column_, utf8_ ? QString::fromUtf8(p, qsizetype(n)) : fromWindows1252(p, qsizetype(n)));
        if (p && !transient)
            at_ = p;
        ++column_;
    }
    qint64 row() const { return row_; }

private:
    Cells& cells_;
    Ticker& ticker_;
    const char* begin_;
    const char* at_ = begin_;
    qsizetype size_;
    bool utf8_;
    qint64 row_ = 0;
    qint64 column_ = 0;
};

Table csvFrom(QByteArray bytes, Ticker& ticker)
{
    ticker.start();
    // Excel's "Unicode text" is UTF-16 with a byte-order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        bytes = QString(decoder.decode(QByteArrayView(bytes).sliced(2))).toUtf8();
    }
    toLineFeeds(bytes, bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    if (std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        throw ReadError(kNotAWorkbook);

    orcus::csv::parser_config config;
    config.delimiters = std::string(1, findSeparator(bytes));
    config.text_qualifier = '"';
    config.trim_cell_value = false;
    Cells cells;
    CsvRows rows(cells, ticker, bytes, isUtf8(bytes));
    orcus::csv_parser<CsvRows> parser(bytes.constData(), size_t(bytes.size()), rows, config);
    try {
        parser.parse();
    } catch (const orcus::csv::parse_error&) {
        throw ReadError(QStringLiteral("The file cannot be read as CSV: the quoted cell on row %1 is not closed, "
                                       "or other text follows its closing quote.")
                            .arg(rows.row() + 1));
    }
    if (cells.isEmpty())
        throw ReadError(QStringLiteral("The file holds no rows."));
    ticker.finish();
    return Table{QString(), QStringList(), cells.take()};
}

// ---------------------------------------------------------------- the kind

// Opens the file for reading after the checks that need no reading.
void openChecked(QFile& file)
{
    const QFileInfo info(file.fileName());
    if (!info.exists())
        throw ReadError(QStringLiteral("The file does not exist."));
    if (info.isDir())
        throw ReadError(QStringLiteral("The file cannot be read: it is a folder."));
    if (info.size() > kMostBytes) {
        constexpr double kMegabyte = 1024.0 * 1024.0;
        throw ReadError(QStringLiteral("The file is too large to be a bill: %1 MB (at most %2 MB).")
                            .arg(std::ceil(double(info.size()) / kMegabyte))
                            .arg(double(kMostBytes) / kMegabyte));
    }
    if (!file.open(QIODevice::ReadOnly))
        throw ReadError(QStringLiteral("The file cannot be read: %1.").arg(file.errorString()));
}

void checkFile(const QString& path)
{
    QFile file(path);
    openChecked(file);
}

enum class ZipKind { Xlsx, Ods };

ZipKind zipKind(const Zip& zip)
{
    if (zip.has(QStringLiteral("xl/workbook.xml")))
        return ZipKind::Xlsx;
    const QByteArray types = labelPart(zip, QStringLiteral("[Content_Types].xml"));
    for (const char* main : {"spreadsheetml.sheet.main+xml", "spreadsheetml.template.main+xml",
                             "ms-excel.sheet.macroEnabled.main+xml", "ms-excel.template.macroEnabled.main+xml"})
        if (types.contains(main))
            return ZipKind::Xlsx;
    if (types.contains("ms-excel.sheet.binary.macroEnabled.main"))
        throw ReadError(QStringLiteral("The workbook is in Excel's binary format (xlsb), which cannot be read. "
                                       "Save it as an xlsx workbook and import it again."));
    const QByteArray mimetype = labelPart(zip, QStringLiteral("mimetype"));
    if (mimetype.startsWith("application/vnd.oasis.opendocument.spreadsheet")
        || (mimetype.isEmpty() && zip.has(QStringLiteral("content.xml"))))
        return ZipKind::Ods;
    throw ReadError(kNotAWorkbook);
}

// An Office compound file holding an "EncryptedPackage" stream is an
// encrypted xlsx; the stream's name stands in the file's directory in UTF-16.
bool holdsEncryptedPackage(QFile& file)
{
    const QByteArray name = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    const QByteArrayMatcher matcher(name);
    constexpr qint64 kChunk = 1 << 20;
    file.seek(0);
    QByteArray chunk;
    while (!file.atEnd()) {
        // The last bytes of the chunk before come again, for a name cut in two.
        chunk = chunk.right(name.size() - 1) + file.read(kChunk);
        if (matcher.indexIn(chunk) >= 0)
            return true;
    }
    return false;
}

}  // namespace

Table read(const QString& path, int sheet, const Progress& progress)
{
    QFile file(path);
    openChecked(file);
    Ticker ticker(progress);
    const QByteArray head = file.peek(8);
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        file.close();
        const Zip zip(path);
        return zipKind(zip) == ZipKind::Xlsx ? xlsxFrom(zip, sheet, ticker) : odsFrom(zip, sheet, ticker);
    }
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        if (holdsEncryptedPackage(file))
            throw ReadError(kPassword);
        file.close();
        return xlsFrom(path, sheet, ticker);
    }
    if (sheet != 0)
        throw ReadError(QStringLiteral("A CSV file has a single sheet: there is no sheet number %1.").arg(sheet + 1));
    QByteArray bytes = file.readAll();
    file.close();
    return csvFrom(std::move(bytes), ticker);
}

Table readXlsx(const QString& path, int sheet, const Progress& progress)
{
    checkFile(path);
    Ticker ticker(progress);
    const Zip zip(path);
    return xlsxFrom(zip, sheet, ticker);
}

Table readOds(const QString& path, int sheet, const Progress& progress)
{
    checkFile(path);
    Ticker ticker(progress);
    const Zip zip(path);
    return odsFrom(zip, sheet, ticker);
}

Table readXls(const QString& path, int sheet, const Progress& progress)
{
    checkFile(path);
    Ticker ticker(progress);
    return xlsFrom(path, sheet, ticker);
}

Table readCsv(const QByteArray& bytes, const Progress& progress)
{
    Ticker ticker(progress);
    return csvFrom(bytes, ticker);
}

}  // namespace bill_file
