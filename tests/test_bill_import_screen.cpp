// A provider's bill file imported into the bill being entered, at the
// keyboard: F7, the file's path and Enter, the preview, the invoice total,
// F5 to accept, and F5 on the bill to save it.
#include "access/main_window.h"
#include "bills/bill_entry.h"
#include "bills/bill_import_screen.h"
#include "bills/bill_import_store.h"
#include "bills/bill_lines_grid.h"
#include "bills/bill_list.h"
#include "core/session_context.h"
#include "fixtures.h"
#include "widgets/pick_list.h"
#include "workbook_reader.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A cell of a preview list as shown, from 0.
QString shown(QTableView* list, int row, int column)
{
    return list->model()->index(row, column).data().toString();
}

// The May file of AIRLINK: a title, the headings, six numbers (one twice,
// one unknown, one of another provider) and the invoice total below.
const QByteArray kMayFile =
    "AIRLINK Telecom - invoice for May 2026\r\n"
    "\r\n"
    "Mobile No,Plan,Net Amount,Invoice No\r\n"
    "+91 94470 00001,Post 499,\"1,250.00\",8812\r\n"
    "9447000002,Post 299,300.50,8812\r\n"
    "9447000009,Post 299,45.00,8812\r\n"
    "09447000001,Add-on,10.00,8812\r\n"
    "9447000003,Post 199,20.00,8812\r\n"
    "Total,,\"1,625.50\",\r\n";
}  // namespace

class BillImportScreenTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fx::standardSetup();
        fx::addBillingSetup();
        fx::addNumber({.slno = QStringLiteral("TL03"), .telNo = QStringLiteral("9447000003"),
                       .provider = QStringLiteral("PSP2"), .subscriber = QStringLiteral("502")});
        fx::addNumber({.slno = QStringLiteral("TL04"), .telNo = QStringLiteral("9447000004"),
                       .subscriber = QStringLiteral("502")});
        fx::exec(QStringLiteral("DELETE FROM corvina.acc_bill_import_map"));
        fx::enterSession(18, QStringLiteral("clerk"));
        main_ = screens::get<frmMain>();
        main_->show();
        fx::activate(main_);
        ASSERT_TRUE(dir_.isValid());
    }

    QString writeFile(const QString& name, const QByteArray& bytes) { return fx::writeFile(dir_.path(), name, bytes); }

    // A new AIRLINK bill of May 2026, as the clerk starts it.
    frmTelephoneExp* startBill()
    {
        frmTelephoneExp* s = screens::find<frmTelephoneExp>();
        if (!s) {
            auto* list = screens::show<frmTelephoneExpenseList>();
            QTest::keyClick(list, Qt::Key_F2);
            s = screens::find<frmTelephoneExp>();
        } else {
            QTest::keyClick(s, Qt::Key_F2);
        }
        fx::pickWithF1(s->TxProviderCode, QStringLiteral("AIR"), main_);
        s->DtMonth->setDate(QDate(2026, 5, 1));
        return s;
    }

    // F7 on the bill, the file's path typed and Enter.
    frmBillImport* importInto(frmTelephoneExp* s, const QString& path)
    {
        QTest::keyClick(s, Qt::Key_F7);
        auto* import = screens::find<frmBillImport>();
        EXPECT_NE(import, nullptr);
        if (!import)
            return nullptr;
        import->TxFile->selectAll();
        QTest::keyClicks(import->TxFile, path);
        QTest::keyClick(import->TxFile, Qt::Key_Return);
        return import;
    }

    frmMain* main_ = nullptr;
    QTemporaryDir dir_;
};

TEST_F(BillImportScreenTest, AFileIsPreviewedReconciledAcceptedAndSavedAtTheKeyboard)
{
    const QString path = writeFile(QStringLiteral("airlink-may.csv"), kMayFile);
    frmTelephoneExp* s = startBill();
    frmBillImport* import = importInto(s, path);
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();

    // The headings and the columns were found by themselves.
    EXPECT_EQ(import->SpHeaderRow->value(), 3);
    EXPECT_EQ(import->CbNumber->currentText(), QStringLiteral("A  Mobile No"));
    EXPECT_EQ(import->CbAmount->currentText(), QStringLiteral("C  Net Amount"));
    EXPECT_EQ(import->CbCode->currentText(), QStringLiteral("D  Invoice No"));

    ASSERT_TRUE(import->preview().has_value());
    EXPECT_EQ(import->Tabs->tabText(0), QStringLiteral("Matched (2)"));
    EXPECT_EQ(import->Tabs->tabText(1), QStringLiteral("Not billed (3)"));
    EXPECT_EQ(import->Tabs->tabText(2), QStringLiteral("Numbers without a line (1)"));
    EXPECT_EQ(shown(import->GrMatched, 0, 1), QStringLiteral("9447000001"));
    EXPECT_EQ(shown(import->GrMatched, 0, 2), QStringLiteral("Meera Nair"));
    EXPECT_EQ(shown(import->GrUnmatched, 0, 3), QStringLiteral("Unknown number"));
    EXPECT_EQ(shown(import->GrUnmatched, 1, 3), QStringLiteral("Twice in the file"));
    EXPECT_EQ(shown(import->GrUnmatched, 2, 3), QStringLiteral("Another provider's number"));
    EXPECT_EQ(shown(import->GrWithoutLine, 0, 0), QStringLiteral("9447000004"));
    EXPECT_EQ(import->LbFileTotal->text(), QStringLiteral("1625.50"));
    EXPECT_EQ(import->LbMatchedTotal->text(), QStringLiteral("1550.50"));
    EXPECT_EQ(import->LbUnmatchedTotal->text(), QStringLiteral("75.00"));
    EXPECT_EQ(import->LbDeduction->text(), QStringLiteral("950.00"));  // 1250 - 200 - 100; the other is not deducted
    EXPECT_EQ(import->LbCompanyShare->text(), QStringLiteral("600.50"));

    // The paper bill's total, typed: the preview says how they stand.
    QTest::keyClicks(import->TxInvoiceTotal, QStringLiteral("1,630.50"));
    EXPECT_EQ(import->LbReconcile->text(), QStringLiteral("The file total is 5.00 less than the invoice total."));
    import->TxInvoiceTotal->clear();
    QTest::keyClicks(import->TxInvoiceTotal, QStringLiteral("1625.50"));
    EXPECT_EQ(import->LbReconcile->text(), QStringLiteral("The file reconciles with the invoice total."));

    QTest::keyClick(import, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();
    const QVector<BillLine> lines = s->Lines->lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].trans_tel_no, QStringLiteral("9447000001"));
    EXPECT_EQ(lines[0].trans_bill_code, QStringLiteral("8812"));
    EXPECT_EQ(lines[0].trans_deduct_amt, QStringLiteral("950.00"));
    EXPECT_EQ(lines[0].trans_slno, QStringLiteral("10"));
    EXPECT_EQ(lines[1].trans_slno, QStringLiteral("20"));
    EXPECT_EQ(s->TxGrandTotal->text(), QStringLiteral("1550.50"));
    EXPECT_EQ(s->TxRemarks->text(), QStringLiteral("3 lines of the file not billed: total 75.00"));
    // The lines not billed stay listed.
    EXPECT_EQ(import->Tabs->tabText(1), QStringLiteral("Not billed (3)"));

    QTest::keyClick(s, Qt::Key_F5);
    EXPECT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();
    EXPECT_EQ(s->mode(), EntryMode::Viewing);
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT tel_bill_amt FROM %1.acc_tel_exp WHERE tel_bill_no='TLE0001'").arg(fx::kYearDb)),
              QStringLiteral("1550.50"));
    EXPECT_EQ(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1.acc_tel_exp_trans WHERE trans_bill_no='TLE0001'").arg(fx::kYearDb)),
              2);
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT tel_file_sha256 FROM %1.acc_tel_exp WHERE tel_bill_no='TLE0001'").arg(fx::kYearDb)),
              QString::fromLatin1(QCryptographicHash::hash(kMayFile, QCryptographicHash::Sha256).toHex()));
    // The columns are kept for the provider's next file.
    EXPECT_EQ(fx::scalar(QStringLiteral("SELECT CONCAT_WS('|', map_number, map_amount, map_code) FROM "
                                        "corvina.acc_bill_import_map WHERE prov_code='PSP1'")),
              QStringLiteral("Mobile No|Net Amount|Invoice No"));
}

TEST_F(BillImportScreenTest, ColumnsTheClerkChoseMapTheProvidersNextFile)
{
    const QByteArray odd = "Connection,Charges payable,Ref\n9447000001,500,1\n9447000002,80,1\n";
    frmTelephoneExp* s = startBill();
    frmBillImport* import = importInto(s, writeFile(QStringLiteral("odd.csv"), odd));
    ASSERT_NE(import, nullptr);
    // No usual heading: the columns are guessed from their cells, and the
    // clerk says where the headings are.
    import->SpHeaderRow->setValue(1);
    import->CbNumber->setCurrentIndex(0);
    import->CbAmount->setCurrentIndex(1);
    import->CbCode->setCurrentIndex(3);
    ASSERT_TRUE(import->preview().has_value());
    EXPECT_EQ(import->preview()->matched.size(), 2);
    QTest::keyClick(import, Qt::Key_F5);
    // The bill is not wanted; the columns are kept all the same.
    ui().answers.push_back(true);  // discard the bill being entered
    QTest::keyClick(s, Qt::Key_F8);

    // Next month's file of the provider, its columns in another order.
    const QByteArray next = "REF,CONNECTION,Charges Payable\n2,9447000001,510\n";
    frmTelephoneExp* again = startBill();
    frmBillImport* second = importInto(again, writeFile(QStringLiteral("next.csv"), next));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mapping(), (bill_import::Mapping{0, 1, 2, 0}));
    ASSERT_TRUE(second->preview().has_value());
    EXPECT_EQ(second->preview()->matched.size(), 1);
}

TEST_F(BillImportScreenTest, ABillWithLinesAsksWhetherToReplaceThemOrAddTheFilesToThem)
{
    const QString path = writeFile(QStringLiteral("may.csv"), kMayFile);
    frmTelephoneExp* s = startBill();
    BillLine typed;
    typed.trans_tel_no = QStringLiteral("9447000002");
    typed.emp_name = QStringLiteral("Anil Kumar");
    typed.trans_bill_code = QStringLiteral("1");
    typed.trans_bill_amt = QStringLiteral("99.00");
    typed.trans_sal_cut = QStringLiteral("No");
    typed.trans_cug = typed.trans_allowance = typed.trans_deduct_amt = QStringLiteral("0.00");
    typed.trans_sub_code = QStringLiteral("502");
    typed.trans_slno = QStringLiteral("35");
    s->Lines->loadLines({typed});

    // Add: the number already on the bill is not billed twice; the file's
    // lines come after the bill's.
    frmBillImport* import = importInto(s, path);
    ASSERT_NE(import, nullptr);
    ui().choices.push_back(1);
    QTest::keyClick(import, Qt::Key_F5);
    ASSERT_EQ(ui().questions.size(), 1u);
    EXPECT_TRUE(ui().questions[0].text.startsWith(QStringLiteral("The bill has 1 lines already.")));
    QVector<BillLine> lines = s->Lines->lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].trans_bill_amt, QStringLiteral("99.00"));
    EXPECT_EQ(lines[1].trans_tel_no, QStringLiteral("9447000001"));
    EXPECT_EQ(lines[1].trans_slno, QStringLiteral("40"));
    EXPECT_EQ(import->Tabs->tabText(1), QStringLiteral("Not billed (4)"));
    EXPECT_EQ(s->TxRemarks->text(), QStringLiteral("4 lines of the file not billed: total 375.50"));

    // Closed without an answer: nothing changes.
    ui().choices.push_back(-1);
    QTest::keyClick(import, Qt::Key_F5);
    EXPECT_EQ(s->Lines->lines(), lines);

    // Replace: the file's lines alone, and one remark of the import.
    import->readFile(path);
    ui().choices.push_back(0);
    QTest::keyClick(import, Qt::Key_F5);
    lines = s->Lines->lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].trans_tel_no, QStringLiteral("9447000001"));
    EXPECT_EQ(lines[1].trans_tel_no, QStringLiteral("9447000002"));
    EXPECT_EQ(lines[1].trans_bill_amt, QStringLiteral("300.50"));
    EXPECT_EQ(s->TxRemarks->text(), QStringLiteral("3 lines of the file not billed: total 75.00"));
}

TEST_F(BillImportScreenTest, AFileImportedBeforeIsNamedWithItsBill)
{
    const QString path = writeFile(QStringLiteral("may.csv"), kMayFile);
    frmTelephoneExp* s = startBill();
    frmBillImport* import = importInto(s, path);
    ASSERT_NE(import, nullptr);
    QTest::keyClick(import, Qt::Key_F5);
    QTest::keyClick(s, Qt::Key_F5);
    ASSERT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();

    // The same file again, under another name, for the next bill.
    QFile::copy(path, dir_.filePath(QStringLiteral("copy.csv")));
    startBill();
    importInto(s, dir_.filePath(QStringLiteral("copy.csv")));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(ui().messages[0].text.startsWith(QStringLiteral(
        "This file was imported before for this provider, into bill TLE0001 of May-2026 (unit TVM).")))
        << ui().messages[0].text.toStdString();
    // Only a warning: the preview is there to accept.
    EXPECT_TRUE(import->preview().has_value());
}

TEST_F(BillImportScreenTest, AFileThatCannotBeReadIsSaidByNameAndChangesNothing)
{
    frmTelephoneExp* s = startBill();
    frmBillImport* import = importInto(s, writeFile(QStringLiteral("may.csv"), kMayFile));
    ASSERT_NE(import, nullptr);
    ASSERT_TRUE(import->preview().has_value());

    const QString damaged = writeFile(QStringLiteral("june.xlsx"), QByteArray("PK\x03\x04", 4) + QByteArray(40, 'x'));
    EXPECT_FALSE(import->readFile(damaged));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].text.startsWith(QStringLiteral("The file \"june.xlsx\" cannot be imported: ")))
        << ui().messages[0].text.toStdString();
    // The May preview stands as it was.
    ASSERT_TRUE(import->preview().has_value());
    EXPECT_EQ(import->preview()->matched.size(), 2);

    // A file with no telephone numbers: said so, no preview to accept.
    ui().reset();
    import->readFile(writeFile(QStringLiteral("names.csv"), "Name,Amount\nAsha,10\nRavi,20\n"));
    EXPECT_FALSE(import->preview().has_value());
    EXPECT_TRUE(ui().onlyMessage().startsWith(QStringLiteral(
        "The file \"names.csv\" cannot be imported: No column of the file reads as telephone numbers.")))
        << ui().onlyMessage().toStdString();
    ui().reset();
    QTest::keyClick(import, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(),
              QStringLiteral("There is nothing to accept: No column of the file reads as telephone numbers."));
}

TEST_F(BillImportScreenTest, TheImportIsForABillBeingEntered)
{
    auto* list = screens::show<frmTelephoneExpenseList>();
    QTest::keyClick(list, Qt::Key_F2);
    frmTelephoneExp* s = screens::find<frmTelephoneExp>();
    ASSERT_NE(s, nullptr);
    // No provider chosen yet.
    QTest::keyClick(s, Qt::Key_F7);
    EXPECT_EQ(ui().onlyMessage(), QStringLiteral("Please Select The Event.   "));
    EXPECT_EQ(screens::find<frmBillImport>(), nullptr);

    // A file read for a bill that was given up is not put on another.
    ui().reset();
    s->setMode(EntryMode::Viewing);
    s = startBill();
    frmBillImport* import = importInto(s, writeFile(QStringLiteral("may.csv"), kMayFile));
    ASSERT_NE(import, nullptr);
    s->setMode(EntryMode::Viewing);
    QTest::keyClick(import, Qt::Key_F5);
    EXPECT_EQ(ui().onlyMessage(),
              QStringLiteral("The bill this file was read for is no longer being entered. Press F7 on the bill again."));
    EXPECT_TRUE(s->Lines->lines().isEmpty());
}

TEST_F(BillImportScreenTest, TheLinesNotBilledAreExportedToAWorkbook)
{
    frmTelephoneExp* s = startBill();
    frmBillImport* import = importInto(s, writeFile(QStringLiteral("may.csv"), kMayFile));
    ASSERT_NE(import, nullptr);
    const QString out = dir_.filePath(QStringLiteral("not-billed.xlsx"));
    ui().saveFileNames.push_back(out);
    QTest::keyClick(import, Qt::Key_F6);
    const auto sheet = readWorkbookSheet(out);
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->cell(QStringLiteral("B2")).value, QStringLiteral("9447000009"));
    EXPECT_EQ(sheet->cell(QStringLiteral("C2")).type, QStringLiteral("n"));
    EXPECT_EQ(sheet->cell(QStringLiteral("D2")).value, QStringLiteral("Unknown number"));
    EXPECT_EQ(sheet->cell(QStringLiteral("D4")).value, QStringLiteral("Another provider's number"));
    EXPECT_EQ(sheet->cell(QStringLiteral("E4")).value, QStringLiteral("PSP2"));
}

// The master's numbers are read lightly; the holders only of the numbers a
// file has, in a few statements, or of all the provider's numbers when the
// file has most of them.
TEST_F(BillImportScreenTest, TheHoldersAreReadForTheNumbersOfTheFile)
{
    for (int n = 5; n <= 12; ++n)
        fx::addNumber({.slno = QStringLiteral("TL%1").arg(n, 2, 10, QLatin1Char('0')),
                       .telNo = QStringLiteral("94470000%1").arg(n, 2, 10, QLatin1Char('0')),
                       .subscriber = n == 12 ? QStringLiteral("999") : QStringLiteral("501")});
    fx::exec(QStringLiteral("UPDATE corvina.acc_telnomaster SET tel_cug=250 WHERE tel_slno='TL05'"));
    const auto detailed = [](const bill_import::NumberDirectory& d) {
        QStringList numbers;
        for (const bill_import::KnownNumber* k : d.inUse())
            if (k->detailed)
                numbers << k->tel_no;
        return numbers;
    };
    bill_import::NumberDirectory few = bill_import_store::numberDirectory(QStringLiteral("PSP1"));
    EXPECT_TRUE(detailed(few).isEmpty());
    few.readHolders({QStringLiteral("9447000005"), QStringLiteral("9447000012")}, 0);
    EXPECT_EQ(detailed(few), (QStringList{QStringLiteral("9447000005"), QStringLiteral("9447000012")}));
    const bill_import::KnownNumber* record = nullptr;
    QString detail;
    EXPECT_EQ(few.find(QStringLiteral("9447000005"), &record, &detail), bill_import::Reason::Matched);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->holder->emp_name, QStringLiteral("Meera Nair"));
    EXPECT_EQ(record->holder->tel_cug.toDouble(), 250);
    // A subscriber who is no employee.
    EXPECT_EQ(few.find(QStringLiteral("9447000012"), &record, &detail), bill_import::Reason::NoHolder);

    // Most of the provider's numbers: all of them at once, the others with
    // their names while they are few.
    bill_import::NumberDirectory most = bill_import_store::numberDirectory(QStringLiteral("PSP1"));
    QSet<QString> inFile;
    for (int n = 1; n <= 9; ++n)
        inFile.insert(QStringLiteral("944700000%1").arg(n));
    most.readHolders(inFile, 5);
    EXPECT_EQ(detailed(most).size(), most.inUse().size());
}

// After the file is read the invoice total has the keyboard, and Enter there
// accepts; a number another bill of the month has is not put on this one.
TEST_F(BillImportScreenTest, TheKeyboardGoesFromThePathToTheInvoiceTotalToAccept)
{
    fx::addBillHeader(QStringLiteral("TLE0090"), QStringLiteral("PSP1"), QDate(2026, 5, 1));
    fx::addBillLine(QStringLiteral("TLE0090"), QStringLiteral("9447000002"), 80);
    frmTelephoneExp* s = startBill();
    frmBillImport* import = importInto(s, writeFile(QStringLiteral("may.csv"), kMayFile));
    ASSERT_NE(import, nullptr);
    ASSERT_TRUE(ui().messages.empty()) << ui().onlyMessage().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), import->TxInvoiceTotal);
    EXPECT_EQ(import->Tabs->tabText(0), QStringLiteral("Matched (1)"));
    EXPECT_EQ(shown(import->GrUnmatched, 0, 1), QStringLiteral("9447000002"));
    EXPECT_EQ(shown(import->GrUnmatched, 0, 3), QStringLiteral("Billed in another bill of the month"));
    EXPECT_EQ(shown(import->GrUnmatched, 0, 4), QStringLiteral("TLE0090"));

    // Ctrl+F4 is the window area's: it closes the import (no file dialog),
    // and the bill it was read for has the keyboard again. F7 brings the
    // preview back as it was.
    QTest::keyClick(import->TxInvoiceTotal, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(ui().questions.empty());
    EXPECT_FALSE(import->isVisible());
    QTest::keyClick(s, Qt::Key_F7);
    ASSERT_TRUE(import->preview().has_value());
    EXPECT_EQ(import->preview()->matched.size(), 1);
    import->TxInvoiceTotal->setFocus();

    QTest::keyClicks(import->TxInvoiceTotal, QStringLiteral("1625.50"));
    QTest::keyClick(import->TxInvoiceTotal, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), import->CmAccept);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(s->Lines->lines().size(), 1);
    EXPECT_EQ(s->Lines->lines()[0].trans_tel_no, QStringLiteral("9447000001"));
    EXPECT_EQ(s->TxRemarks->text(), QStringLiteral("4 lines of the file not billed: total 375.50"));

}
