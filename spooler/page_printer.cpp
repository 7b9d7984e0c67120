#include "spooler/page_printer.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>

#include <array>
#include <cstdio>

namespace spool {

namespace {

// One of the four faces a run can print in, sized for the page grid.
struct Face {
    QFont font;
    double scaleX = 1.0;     // horizontal stretch that makes one glyph one column
    double columnWidth = 0;  // in device pixels
};

// The monospaced TrueType faces a print is set in, in order of preference,
// with their files under the system's data folders (Debian's fonts-dejavu-core
// and fonts-liberation). A TrueType face goes into a PDF with the table that
// maps its glyphs back to characters, so the PDF's text can be searched and
// copied; the faces are loaded from their files, so that no other font the
// system's configuration offers for the name is taken instead.
struct FontFiles {
    const char* regular;
    const char* bold;
};
constexpr FontFiles kPrintFonts[] = {
    {"fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"},
    {"fonts/truetype/liberation/LiberationMono-Regular.ttf", "fonts/truetype/liberation/LiberationMono-Bold.ttf"},
    {"fonts/truetype/liberation2/LiberationMono-Regular.ttf", "fonts/truetype/liberation2/LiberationMono-Bold.ttf"},
};

// The family of the first print font whose regular face loads; empty when none does.
QString loadPrintFont()
{
    for (const FontFiles& files : kPrintFonts) {
        const QString regular =
            QStandardPaths::locate(QStandardPaths::GenericDataLocation, QString::fromLatin1(files.regular));
        if (regular.isEmpty())
            continue;
        const int id = QFontDatabase::addApplicationFont(regular);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty())
            continue;
        // Without its bold file the face is made bold by drawing it heavier.
        const QString bold = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QString::fromLatin1(files.bold));
        if (!bold.isEmpty())
            QFontDatabase::addApplicationFont(bold);
        return families.first();
    }
    return {};
}

QFont baseFont()
{
    const QString family = loadPrintFont();
    QFont font(family.isEmpty() ? QStringLiteral("DejaVu Sans Mono") : family);
    if (family.isEmpty()) {
        std::fprintf(stderr, "rozazuzeduz: neither DejaVu Sans Mono nor Liberation Mono is installed "
                             "(fonts-dejavu-core, fonts-liberation); the text of a PDF may not be searchable.\n");
        if (!QFontInfo(font).fixedPitch())
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    font.setStyleHint(QFont::TypeWriter);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

Face makeFace(const QFont& base, bool bold, double pixelSize, double columnWidth, QPaintDevice* device)
{
    Face face;
    face.font = base;
    face.font.setPixelSize(qMax(1, qRound(pixelSize)));
    face.font.setBold(bold);
    const QFontMetricsF metrics(face.font, device);
    const double advance = metrics.horizontalAdvance(QChar(u'M'));
    face.columnWidth = columnWidth;
    face.scaleX = advance > 0 ? columnWidth / advance : 1.0;
    return face;
}

int faceIndex(const Run& run)
{
    return (run.emphasised || run.doubleStrike ? 1 : 0) + (run.condensed ? 2 : 0);
}

}  // namespace

PagePrinter::PagePrinter(QPrinter& printer) : printer_(printer) {}

bool PagePrinter::print(const QList<QStringList>& pages, QString* error)
{
    QPainter painter;
    if (!painter.begin(&printer_)) {
        if (error)
            *error = QStringLiteral("The printer could not be started.");
        return false;
    }

    // The painter's origin is the top left of the printable area.
    const QRectF area(QPointF(0, 0), printer_.pageRect(QPrinter::DevicePixel).size());
    const double lineHeight = area.height() / kLinesPerPage;
    const double normalColumn = area.width() / kNormalColumns;
    const double condensedColumn = area.width() / kCondensedColumns;

    // The glyphs are sized by the line pitch so that lines never touch, then
    // stretched sideways to fill their column.
    const QFont base = baseFont();
    QFont probe = base;
    probe.setPixelSize(1000);
    const QFontMetricsF probeMetrics(probe, painter.device());
    const double pixelSize = 1000.0 * lineHeight * 0.96 / probeMetrics.height();
    const std::array<Face, 4> faces = {
        makeFace(base, false, pixelSize, normalColumn, painter.device()),
        makeFace(base, true, pixelSize, normalColumn, painter.device()),
        makeFace(base, false, pixelSize, condensedColumn, painter.device()),
        makeFace(base, true, pixelSize, condensedColumn, painter.device()),
    };
    const double ascent = QFontMetricsF(faces[0].font, painter.device()).ascent();
    const double gap = (lineHeight - QFontMetricsF(faces[0].font, painter.device()).height()) / 2;

    painter.setPen(Qt::black);
    Attributes state;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0 && !printer_.newPage()) {
            if (error)
                *error = QStringLiteral("The printer did not take page %1.").arg(p + 1);
            painter.end();
            return false;
        }
        const QStringList& lines = pages.at(p);
        for (qsizetype l = 0; l < lines.size(); ++l) {
            const ParsedLine parsed = parseLine(lines.at(l), state);
            state = parsed.carried;
            const double baseline = area.top() + l * lineHeight + gap + ascent;
            double x = area.left();
            for (const Run& run : parsed.runs) {
                const Face& face = faces[faceIndex(run)];
                if (!run.text.trimmed().isEmpty()) {
                    painter.setFont(face.font);
                    painter.save();
                    painter.translate(x, baseline);
                    painter.scale(face.scaleX, 1.0);
                    painter.drawText(QPointF(0, 0), run.text);
                    painter.restore();
                }
                x += run.text.size() * face.columnWidth;
            }
        }
    }
    // The job is handed over when the painter ends; a printer that refuses it says so here.
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("The printer did not take the pages.");
        return false;
    }
    return true;
}

}  // namespace spool
