// rozazuzeduz: prints a report's print file.
//
//   rozazuzeduz [--pdf OUT.pdf] PRINTFILE
//
// Without --pdf the pages go to the system's default printer; with it they are
// written to OUT.pdf. Exit status 0 when every page was handed over, 1 when the
// file cannot be read or is empty, 2 for a wrong command line, 3 when there is
// no printer or it failed.
#include "spooler/page_printer.h"
#include "spooler/print_tokens.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdio>

namespace {

bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int fail(int code, const QString& message)
{
    std::fprintf(stderr, "rozazuzeduz: %s\n", qPrintable(message));
    if (qApp && hasDisplay())
        QMessageBox::critical(nullptr, QStringLiteral("Printing"), message);
    return code;
}

// Without a display server Qt cannot open its usual platform; messages then
// go to stderr only.
void chooseHeadlessPlatform()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The main program writes the path as it is; a stray blank at its end still
// finds the file.
QString existingPath(const QString& given)
{
    if (QFileInfo::exists(given))
        return given;
    const QString trimmed = given.trimmed();
    return QFileInfo::exists(trimmed) ? trimmed : given;
}

}  // namespace

int main(int argc, char** argv)
{
    chooseHeadlessPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rozazuzeduz"));

    const QStringList args = QApplication::arguments().mid(1);
    QString pdfPath;
    QString printFile;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--pdf") && i + 1 < args.size())
            pdfPath = args.at(++i);
        else if (printFile.isEmpty() && !args.at(i).startsWith(QLatin1String("--")))
            printFile = args.at(i);
        else
            return fail(2, QStringLiteral("usage: rozazuzeduz [--pdf OUT.pdf] PRINTFILE"));
    }
    if (printFile.isEmpty())
        return fail(2, QStringLiteral("usage: rozazuzeduz [--pdf OUT.pdf] PRINTFILE"));

    QFile file(existingPath(printFile));
    if (!file.open(QIODevice::ReadOnly))
        return fail(1, QStringLiteral("The print file %1 cannot be read: %2")
                           .arg(file.fileName(), file.errorString()));
    const QList<QStringList> pages = spool::splitPages(file.readAll());
    file.close();
    if (pages.isEmpty())
        return fail(1, QStringLiteral("The print file %1 is empty; nothing was printed.")
                           .arg(file.fileName()));

    QPrinter printer(QPrinter::HighResolution);
    if (pdfPath.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return fail(3, QStringLiteral("There is no default printer; nothing was printed."));
        printer.setPrinterName(info.printerName());
        printer.setOutputFormat(QPrinter::NativeFormat);
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QFileInfo(file.fileName()).fileName());
    printer.setCreator(QStringLiteral("Corvina"));

    QString error;
    spool::PagePrinter pagePrinter(printer);
    if (!pagePrinter.print(pages, &error))
        return fail(3, error);
    return 0;
}
