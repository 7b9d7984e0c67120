// The readers of providers' bill files.
#include "bills/bill_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <future>
#include <tuple>
#include <utility>
#include <vector>

using bill_file::ReadError;
using Rows = QVector<QStringList>;

namespace {

const QString kPassword = QStringLiteral(
    "The workbook is protected by a password. Save it without a password and import it again.");
const QString kNotAWorkbook = QStringLiteral("The file is not a workbook or a CSV file.");

QString dataFile(const char* name) { return QStringLiteral(CORVINA_SOURCE_DIR "/tests/data/") + QLatin1String(name); }

// The reason `read` gives for refusing the file, empty when it reads it.
template <typename Read>
QString refusal(Read read)
{
    try {
        read();
    } catch (const ReadError& e) {
        return e.reason();
    }
    return {};
}

// The fixtures in tests/data hold two sheets: "March", read by its kind
// through `read`, and "April", read by the kind's own reader.
void expectMarchAndApril(const char* name, bill_file::Table (*readKind)(const QString&, int, const bill_file::Progress&),
                         const Rows& march)
{
    const bill_file::Table first = bill_file::read(dataFile(name));
    EXPECT_EQ(first.sheetName, QStringLiteral("March"));
    EXPECT_EQ(first.sheetNames, QStringList({QStringLiteral("March"), QStringLiteral("April")}));
    EXPECT_EQ(first.rows, march);

    const bill_file::Table second = readKind(dataFile(name), 1, {});
    EXPECT_EQ(second.sheetName, QStringLiteral("April"));
    EXPECT_EQ(second.rows, Rows({{"Second", "0.1"}}));
}

using Part = std::pair<const char*, QByteArray>;

void writeZip(const QString& path, const std::vector<Part>& parts)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr) << code;
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(zip), 0);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray kContentTypes = R"(<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/%1" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
</Types>)";

QByteArray contentTypes(const char* workbook) { return QByteArray(kContentTypes).replace("%1", workbook); }

QByteArray relationships(const std::vector<std::pair<const char*, const char*>>& typesAndTargets)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    int id = 0;
    for (const auto& [type, target] : typesAndTargets)
        xml += QByteArray(R"(<Relationship Id="rId%1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/%2" Target="%3"/>)")
                   .replace("%1", QByteArray::number(++id))
                   .replace("%2", type)
                   .replace("%3", target);
    return xml + "</Relationships>";
}

QByteArray workbookXml(const QStringList& sheets)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
    for (int i = 0; i < sheets.size(); ++i)
        xml += QStringLiteral(R"(<sheet name="%1" sheetId="%2" r:id="rId%2"/>)").arg(sheets[i]).arg(i + 1).toUtf8();
    return xml + "</sheets></workbook>";
}

QByteArray worksheet(const QByteArray& sheetData)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1"/><sheetData>)" +
           sheetData + "</sheetData><pageMargins left=\"0.7\"/></worksheet>";
}

// A workbook laid out as LibreOffice and Excel write it: targets relative to
// the referring part, texts in the shared strings.
std::vector<Part> plainWorkbook(const QByteArray& firstSheetData, const QByteArray& sharedStrings = {})
{
    std::vector<Part> parts{
        {"[Content_Types].xml", contentTypes("xl/workbook.xml")},
        {"_rels/.rels", relationships({{"officeDocument", "xl/workbook.xml"}})},
        {"xl/workbook.xml", workbookXml({QStringLiteral("Calls"), QStringLiteral("Rentals")})},
        {"xl/_rels/workbook.xml.rels", relationships({{"worksheet", "worksheets/sheet1.xml"},
                                                      {"worksheet", "worksheets/sheet2.xml"},
                                                      {"sharedStrings", "sharedStrings.xml"}})},
        {"xl/worksheets/sheet1.xml", worksheet(firstSheetData)},
        {"xl/worksheets/sheet2.xml", worksheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)")},
        {"xl/sharedStrings.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1"><si><t>Second</t></si>)" +
             sharedStrings + "</sst>"}};
    return parts;
}

class BillFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    // A workbook of `rows` rows written by libxlsxwriter: a number, a text
    // (shared) and an amount each.
    QString writeLongXlsx(int rows)
    {
        const QString file = path("long.xlsx");
        lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Calls");
        for (int r = 0; r < rows; ++r) {
            worksheet_write_number(sheet, lxw_row_t(r), 0, 9447000000.0 + r, nullptr);
            worksheet_write_string(sheet, lxw_row_t(r), 1, r % 2 ? "Local" : "STD", nullptr);
            worksheet_write_number(sheet, lxw_row_t(r), 2, r + 0.25, nullptr);
        }
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return file;
    }

    QString writeLongOds(int rows)
    {
        QByteArray content = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet><table:table table:name="Calls">)";
        for (int r = 0; r < rows; ++r)
            content += QByteArray(R"(<table:table-row><table:table-cell office:value-type="float" office:value="%1"/></table:table-row>)")
                           .replace("%1", QByteArray::number(r + 1));
        content += "</table:table></office:spreadsheet></office:body></office:document-content>";
        const QString file = path("long.ods");
        writeZip(file, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
        return file;
    }

    QTemporaryDir dir_;
};

// ---------------------------------------------------------------- xlsx

TEST_F(BillFileTest, XlsxFromLibxlsxwriterKeepsTextsNumbersFormulaResultsAndRowPositions)
{
    const QString file = path("book.xlsx");
    lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* march = workbook_add_worksheet(book, "March");
    lxw_worksheet* april = workbook_add_worksheet(book, "April");
    worksheet_write_string(march, 0, 0, "Number", nullptr);
    worksheet_write_string(march, 0, 1, "Amount", nullptr);
    worksheet_write_number(march, 1, 0, 9447000001, nullptr);
    worksheet_write_number(march, 1, 1, 1500, nullptr);
    worksheet_write_string(march, 1, 2, "Café €", nullptr);
    worksheet_write_number(march, 3, 1, 12.5, nullptr);
    worksheet_write_formula_num(march, 3, 2, "=B2+B4", nullptr, 1512.5);
    worksheet_write_boolean(march, 3, 3, 0, nullptr);
    worksheet_write_number(april, 2, 1, -3, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    const bill_file::Table first = bill_file::read(file);
    EXPECT_EQ(first.sheetName, QStringLiteral("March"));
    EXPECT_EQ(first.sheetNames, QStringList({QStringLiteral("March"), QStringLiteral("April")}));
    EXPECT_EQ(first.rows, Rows({{"Number", "Amount"}, {"9447000001", "1500", "Café €"}, {}, {"", "12.5", "1512.5", "FALSE"}}));

    const bill_file::Table second = bill_file::readXlsx(file, 1);
    EXPECT_EQ(second.sheetName, QStringLiteral("April"));
    EXPECT_EQ(second.rows, Rows({{}, {}, {"", "-3"}}));
}

struct XlsxShape {
    const char* name;
    std::vector<Part> parts;
    int sheet;
    QStringList sheetNames;
    Rows rows;
};

class BillFileXlsxShapes : public BillFileTest, public ::testing::WithParamInterface<XlsxShape> {};

TEST_P(BillFileXlsxShapes, ReadsTheSheet)
{
    const XlsxShape& shape = GetParam();
    writeZip(path("shape.xlsx"), shape.parts);
    const bill_file::Table table = bill_file::read(path("shape.xlsx"), shape.sheet);
    EXPECT_EQ(table.sheetNames, shape.sheetNames);
    EXPECT_EQ(table.sheetName, shape.sheetNames.at(shape.sheet));
    EXPECT_EQ(table.rows, shape.rows);
}

const QStringList kCallsAndRentals{QStringLiteral("Calls"), QStringLiteral("Rentals")};

// As openpyxl writes: absolute targets, inline strings; and cells and rows
// without their position, which follow the one before.
const QByteArray kInlineSheet = worksheet(R"(
<row r="1"><c r="A1" t="inlineStr"><is><t>Number</t></is></c><c r="B1" t="inlineStr"><is><t>Amount</t></is></c></row>
<row r="2"><c r="A2" t="n"><v>9447000001</v></c><c r="B2"><v>1500</v></c><c r="C2" t="b"><v>1</v></c></row>
<row r="5"><c r="B5" t="inlineStr"><is><r><t>Rich</t></r><r><rPr><b/></rPr><t xml:space="preserve"> text</t></r></is></c><c t="str"><f>B5&amp;"!"</f><v>Rich text!</v></c><c t="e"><v>#N/A</v></c><c s="2"><v>12.5</v></c></row>
<row><c><v>-3</v></c><c r="D6" s="1"/></row>)");

const std::vector<Part> kOpenpyxlShape{
    {"[Content_Types].xml", contentTypes("xl/workbook.xml")},
    {"_rels/.rels", relationships({{"officeDocument", "/xl/workbook.xml"}})},
    {"xl/workbook.xml", workbookXml(kCallsAndRentals)},
    {"xl/_rels/workbook.xml.rels",
     relationships({{"worksheet", "/xl/worksheets/sheet1.xml"}, {"worksheet", "/xl/worksheets/sheet2.xml"}})},
    {"xl/worksheets/sheet1.xml", kInlineSheet},
    {"xl/worksheets/sheet2.xml", worksheet(R"(<row r="2"><c r="B2" t="inlineStr"><is><t>Second</t></is></c></row>)")}};

const Rows kInlineRows{{"Number", "Amount"}, {"9447000001", "1500", "TRUE"}, {}, {}, {"", "Rich text", "Rich text!", "", "12.5"}, {"-3"}};

// Shared strings with rich runs and phonetic hints, styled empty cells after the texts.
const std::vector<Part> kLibreOfficeShape = plainWorkbook(
    R"(<row r="1" spans="1:3"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>2</v></c><c r="F1" s="1" t="s"/></row>
<row r="3"><c r="A3" t="s"><v>3</v></c><c r="C3"><v>0.30000000000000004</v></c></row>
<row r="4" s="1" customFormat="1"/>)",
    R"(<si><t>Number</t></si><si><r><t>Bill</t></r><r><rPr><i/></rPr><t xml:space="preserve"> amount</t></r></si><si><t>東京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh><phoneticPr fontId="1"/></si>)");

// The workbook in a folder of its own; relative targets that climb out of it, percent-encoded.
const std::vector<Part> kMovedWorkbookShape{
    {"[Content_Types].xml", contentTypes("book/main.xml")},
    {"_rels/.rels", relationships({{"officeDocument", "book/main.xml"}})},
    {"book/main.xml", workbookXml(kCallsAndRentals)},
    {"book/_rels/main.xml.rels", relationships({{"worksheet", "../sheets/calls.xml"},
                                                {"worksheet", "../sheets/rental%20charges.xml"},
                                                {"sharedStrings", "./text/strings.xml"}})},
    {"sheets/calls.xml", worksheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)")},
    {"sheets/rental charges.xml", worksheet(R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1"><v>250</v></c></row>)")},
    {"book/text/strings.xml",
     R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>Calls</t></si><si><t>Rental</t></si></sst>)"}};

INSTANTIATE_TEST_SUITE_P(
    BillFile, BillFileXlsxShapes,
    ::testing::Values(XlsxShape{"openpyxl", kOpenpyxlShape, 0, kCallsAndRentals, kInlineRows},
                      XlsxShape{"openpyxlSecondSheet", kOpenpyxlShape, 1, kCallsAndRentals, {{}, {"", "Second"}}},
                      XlsxShape{"libreOffice", kLibreOfficeShape, 0, kCallsAndRentals,
                                {{"Number", "Bill amount"}, {}, {"東京", "", "0.3"}}},
                      XlsxShape{"libreOfficeSecondSheet", kLibreOfficeShape, 1, kCallsAndRentals, {{"Second"}}},
                      XlsxShape{"movedWorkbook", kMovedWorkbookShape, 1, kCallsAndRentals, {{"Rental", "250"}}}),
    [](const ::testing::TestParamInfo<XlsxShape>& info) { return std::string(info.param.name); });

TEST_F(BillFileTest, XlsxNumbersAsPlainDecimalText)
{
    const std::vector<std::pair<const char*, const char*>> cases{
        {"9447000001", "9447000001"},
        {"1500.0", "1500"},
        {"12.5", "12.5"},
        {"-3", "-3"},
        {"0.30000000000000004", "0.3"},
        {"1.5E-3", "0.0015"},
        {"-0.1", "-0.1"},
        {"123456789012345", "123456789012345"},
        {"100.12345678901234", "100.123456789012"},
        {"45352", "45352"},
        {"2.5E+16", "2.5e+16"},
    };
    QByteArray sheetData;
    for (const auto& [stored, shown] : cases)
        sheetData += QByteArray("<row><c><v>") + stored + "</v></c></row>";
    writeZip(path("numbers.xlsx"), plainWorkbook(sheetData));
    const Rows rows = bill_file::readXlsx(path("numbers.xlsx")).rows;
    ASSERT_EQ(rows.size(), qsizetype(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(rows[qsizetype(i)], QStringList{QString::fromLatin1(cases[i].second)}) << cases[i].first;
}

// ---------------------------------------------------------------- ods

TEST_F(BillFileTest, OdsReadsValueTypesFormulaResultsRepeatsAndParagraphs)
{
    expectMarchAndApril("bill.ods", bill_file::readOds,
                        {{"Number", "Amount", "Note"},
                         {"9447000001", "1500", "Café & calls"},
                         {},
                         {},
                         {"", "", "-3", "1497"},
                         {"2024-03-01", "TRUE", "0.125", "xNumber"},
                         {"same", "0.3"},
                         {"same", "0.3"},
                         {"two\nlines", "a  bc\td", "10:30:05", "2024-03-01 10:30:15"}});
}

TEST_F(BillFileTest, OdsProtectedByAPasswordIsRefused)
{
    writeZip(path("locked.ods"),
             {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
              {"content.xml", "\x8b\x12 not xml"},
              {"META-INF/manifest.xml",
               R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"><manifest:encryption-data manifest:checksum-type="SHA1/1K"/></manifest:file-entry></manifest:manifest>)"}});
    EXPECT_EQ(refusal([&] { bill_file::read(path("locked.ods")); }), kPassword);
}

// ---------------------------------------------------------------- xls

TEST_F(BillFileTest, XlsReadsTextsNumbersDatesAndTheSecondSheet)
{
    // FreeXL gives a boolean as the number it is stored as.
    expectMarchAndApril("bill.xls", bill_file::readXls,
                        {{"Number", "Amount", "Note"},
                         {"9447000001", "1500", "Café €"},
                         {},
                         {"", "12.5", "-3"},
                         {"2024-03-01", "2024-03-01 10:30:00", "1"}});
}

// ---------------------------------------------------------------- csv

struct CsvCase {
    const char* name;
    QByteArray bytes;
    Rows rows;
};

class BillFileCsv : public ::testing::TestWithParam<CsvCase> {};

TEST_P(BillFileCsv, ReadsTheRows)
{
    const bill_file::Table table = bill_file::readCsv(GetParam().bytes);
    EXPECT_EQ(table.rows, GetParam().rows);
    EXPECT_TRUE(table.sheetName.isEmpty());
    EXPECT_TRUE(table.sheetNames.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    BillFile, BillFileCsv,
    ::testing::Values(
        CsvCase{"comma", "Number,Amount\n9447000001,1500\n", {{"Number", "Amount"}, {"9447000001", "1500"}}},
        CsvCase{"semicolonWithDecimalCommas", "Number;Amount\n9447000001;12,5\n1;2,25", {{"Number", "Amount"}, {"9447000001", "12,5"}, {"1", "2,25"}}},
        CsvCase{"tab", "Number\tAmount\n1\t2\n", {{"Number", "Amount"}, {"1", "2"}}},
        CsvCase{"titleLineAboveTheTable", "Bill of March, 2024\nNumber;Amount\n1;2\n3;4\n",
                {{"Bill of March, 2024"}, {"Number", "Amount"}, {"1", "2"}, {"3", "4"}}},
        CsvCase{"quotedSeparatorsDoNotCount", "\"a,b,c\";d\n\"e,f,g\";h\n", {{"a,b,c", "d"}, {"e,f,g", "h"}}},
        CsvCase{"utf8ByteOrderMark", "\xEF\xBB\xBFNote,Amount\nCafé,€ 5\n", {{"Note", "Amount"}, {"Café", "€ 5"}}},
        CsvCase{"windows1252", "Note;Amount\nCaf\xE9;\x80 5\n\x93quoted\x94;\x85\n",
                {{"Note", "Amount"}, {"Café", "€ 5"}, {"“quoted”", "…"}}},
        CsvCase{"utf16ByteOrderMark", QByteArray("\xFF\xFEN\0o\0\t\0\xAC\x20\n\0", 12), {{"No", "€"}}},
        CsvCase{"quotedSeparatorAndDoubledQuote", "a,b\n\"1,5\",\"say \"\"hi\"\"\"\n", {{"a", "b"}, {"1,5", "say \"hi\""}}},
        CsvCase{"lineBreakInQuotes", "a,b\n\"two\nlines\",x\n", {{"a", "b"}, {"two\nlines", "x"}}},
        CsvCase{"crlfAfterAQuotedCell", "a,b\r\n1,\"x\"\r\n2,y\r\n", {{"a", "b"}, {"1", "x"}, {"2", "y"}}},
        CsvCase{"emptyLinesAndCellsKeepTheirPlace", "a,b\n\n,2\n,,\n3,,\n", {{"a", "b"}, {}, {"", "2"}, {}, {"3"}}},
        CsvCase{"singleColumn", "only\nvalues\n", {{"only"}, {"values"}}}),
    [](const ::testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

TEST(BillFileCsvRefusal, NoRowsJunkAndUnclosedQuotes)
{
    const auto refusalOf = [](const QByteArray& bytes) { return refusal([&] { bill_file::readCsv(bytes); }); };
    EXPECT_EQ(refusalOf(""), QStringLiteral("The file holds no rows."));
    EXPECT_EQ(refusalOf("\n\r\n,,\n"), QStringLiteral("The file holds no rows."));
    EXPECT_EQ(refusalOf(QByteArray("a,b\n\x01\x00\x7f", 7)), kNotAWorkbook);
    EXPECT_TRUE(refusalOf("a,b\n\"x\"y,z\n").startsWith(QStringLiteral("The file cannot be read as CSV: the quoted cell on row 2")));
}

// ---------------------------------------------------------------- files refused

TEST_F(BillFileTest, DamagedZipsSayWhatIsWrong)
{
    writeLongXlsx(2000);
    const QByteArray whole = fileBytes(path("long.xlsx"));
    const qsizetype directory = whole.indexOf("PK\x01\x02");
    const qsizetype directoryEnd = whole.lastIndexOf("PK\x05\x06");
    ASSERT_GT(directory, 0);
    ASSERT_GT(directoryEnd, directory);
    const QString missing = QStringLiteral("its zip directory is missing or broken; it may have been cut short.");
    const std::vector<std::pair<QByteArray, QString>> cases{
        {whole.left(whole.size() / 2), missing},
        {QByteArray(whole).replace(directory, 4, "XXXX"), missing},
        // The directory's end counts 7 parts.
        {QByteArray(whole).replace(directoryEnd + 8, 4, QByteArray("\x07\x00\x07\x00", 4)),
         QStringLiteral("its zip directory does not match its contents.")},
        // Bytes in the middle of the sheet's compressed data.
        {QByteArray(whole).replace(whole.size() / 3, 64, QByteArray(64, '\x55')), QStringLiteral("a part of it")},
    };
    for (const auto& [bytes, why] : cases) {
        writeFile(path("damaged.xlsx"), bytes);
        const QString reason = refusal([&] { bill_file::read(path("damaged.xlsx")); });
        EXPECT_TRUE(reason.startsWith(QStringLiteral("The file is damaged: ") + why)) << reason.toStdString();
    }
}

TEST_F(BillFileTest, RefusedFiles)
{
    QFile large(path("large.csv"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(200LL * 1024 * 1024));  // sparse: nothing is written
    large.close();
    // An encrypted xlsx: a compound file holding an "EncryptedPackage" stream.
    writeFile(path("encrypted.xlsx"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0') +
                                          QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32) +
                                          QByteArray(100, '\0'));
    writeFile(path("junk.csv"), QByteArray("\x7f\x45\x4c\x46\x02\x01\x01\x00\x00\x00junk", 14));
    writeZip(path("document.docx"), {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w:document/>"}});
    writeZip(path("empty.xlsx"), plainWorkbook(R"(<row r="1"><c r="A1" s="1"/></row>)"));
    writeZip(path("endless.xlsx"), plainWorkbook(R"(<row r="2000001"><c r="A2000001"><v>1</v></c></row>)"));
    writeZip(path("missing sheet.xlsx"), {{"xl/workbook.xml", workbookXml({QStringLiteral("Calls")})}});

    const std::vector<std::pair<QString, QString>> cases{
        {path("large.csv"), QStringLiteral("The file is too large to be a bill: 200 MB (at most 100 MB).")},
        {path("absent.xlsx"), QStringLiteral("The file does not exist.")},
        {path("encrypted.xlsx"), kPassword},
        {path("junk.csv"), kNotAWorkbook},
        {path("document.docx"), kNotAWorkbook},
        {path("empty.xlsx"), QStringLiteral("The sheet \"Calls\" is empty.")},
        {path("endless.xlsx"), QStringLiteral("The sheet has more than 2,000,000 rows, too many for a bill.")},
        {path("missing sheet.xlsx"), QStringLiteral("The file is damaged: the part of sheet \"Calls\" is missing.")},
    };
    for (const auto& [file, reason] : cases)
        EXPECT_EQ(refusal([&] { bill_file::read(file); }), reason) << file.toStdString();
}

TEST_F(BillFileTest, SheetNumberBeyondTheSheetsIsRefused)
{
    writeZip(path("book.xlsx"), plainWorkbook(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    writeFile(path("bill.csv"), "a,b\n");
    const std::vector<std::tuple<QString, int, QString>> cases{
        {path("book.xlsx"), 2, QStringLiteral("The workbook has no sheet number 3: it has 2.")},
        {path("book.xlsx"), -1, QStringLiteral("The workbook has no sheet number 0: it has 2.")},
        {dataFile("bill.ods"), 5, QStringLiteral("The workbook has no sheet number 6: it has 2.")},
        {dataFile("bill.xls"), 2, QStringLiteral("The workbook has no sheet number 3: it has 2.")},
        {path("bill.csv"), 1, QStringLiteral("A CSV file has a single sheet: there is no sheet number 2.")},
    };
    for (const auto& [file, sheet, reason] : cases)
        EXPECT_EQ(refusal([&] { bill_file::read(file, sheet); }), reason) << file.toStdString() << " " << sheet;
}

// ---------------------------------------------------------------- progress

class BillFileProgress : public BillFileTest, public ::testing::WithParamInterface<const char*> {
protected:
    QString longFile()
    {
        constexpr int kRows = 20'000;
        const QByteArray kind = GetParam();
        if (kind == "xlsx")
            return writeLongXlsx(kRows);
        if (kind == "ods")
            return writeLongOds(kRows);
        QByteArray csv;
        for (int r = 0; r < kRows; ++r)
            csv += "9447" + QByteArray::number(r) + ",Local," + QByteArray::number(r) + ".25\n";
        writeFile(path("long.csv"), csv);
        return path("long.csv");
    }
};

TEST_P(BillFileProgress, ReportsRisingSharesFromStartToEnd)
{
    const QString file = longFile();
    std::vector<double> shares;
    const bill_file::Table table = bill_file::read(file, 0, [&](double done) {
        shares.push_back(done);
        return true;
    });
    EXPECT_EQ(table.rows.size(), 20'000);
    ASSERT_GE(shares.size(), 5u);  // the start, every few thousand rows, the end
    EXPECT_EQ(shares.front(), 0.0);
    EXPECT_EQ(shares.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GT(shares[shares.size() / 2], 0.0);
}

TEST_P(BillFileProgress, StopsWhenTheProgressSaysNo)
{
    const QString file = longFile();
    int calls = 0;
    EXPECT_THROW(bill_file::read(file, 0, [&](double) { return ++calls < 3; }), bill_file::Cancelled);
    EXPECT_EQ(calls, 3);
}

INSTANTIATE_TEST_SUITE_P(BillFile, BillFileProgress, ::testing::Values("xlsx", "ods", "csv"));

TEST_F(BillFileTest, XlsCancelledAtTheStart)
{
    EXPECT_THROW(bill_file::read(dataFile("bill.xls"), 0, [](double) { return false; }), bill_file::Cancelled);
}

TEST_F(BillFileTest, ReadsOnAWorkerThread)
{
    const QString file = writeLongXlsx(3000);
    auto worker = std::async(std::launch::async, [&] { return bill_file::read(file).rows; });
    const Rows rows = worker.get();
    EXPECT_EQ(rows, bill_file::readXlsx(file).rows);
    ASSERT_EQ(rows.size(), 3000);
    EXPECT_EQ(rows[2999], QStringList({"9447002999", "Local", "2999.25"}));
}

}  // namespace
