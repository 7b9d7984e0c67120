/*
 * The report sheet widget: a table view over an in-memory grid of cells, each holding a text,
 * number or date and an index into a shared style table, shown the way a spreadsheet shows them
 * and saved as an .xlsx workbook through libxlsxwriter. Callers address cells by row and column
 * from 1. Each setter grows the grid and calls changed(), which brings the view's row count up to
 * date and repaints it, unless a SheetFill is open; its end makes that call once. Rows cut from
 * long lists are freed in slices by a zero-interval timer. saveWorkbook streams the rows in order
 * and skips the columns marked as left out.
 */
#include "widgets/report_sheet.h"

#include "core/dates.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMap>
#include <QSet>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <map>
#include <xlsxwriter.h>

namespace {

// A cell without a value is empty; style 0 is the plain SheetStyle the style table starts with, so
// a default Cell looks like no cell at all.
struct Cell {
    QVariant value;      // QString, double or QDate
    quint16 style = 0;   // index into the style table
};

// Used for date cells whose style's number format has no year in it.
const QString kDefaultDateFormat = QStringLiteral("dd-mmm-yyyy");

// A number format that shows a date: it has a year in it.
bool isDateFormat(const QString& format) { return format.contains(QLatin1Char('y'), Qt::CaseInsensitive); }

// The workbook's format of a date cell in that style.
QString dateFormatOf(const SheetStyle& style)
{
    // For example, a date in a style whose number format is "0.00" has no 'y', so it shows as
    // "dd-mmm-yyyy".
    return isDateFormat(style.numberFormat) ? style.numberFormat : kDefaultDateFormat;
}

// The date formats the sheets use, as the screen writes them: "dd-mmm-yyyy"
// gives "15-Dec-2026", "mmm-yyyy" "Dec-2026", "mmmm-yyyy" "December-2026".
QString shownDate(const QDate& date, const QString& format)
{
    // An invalid date shows as an empty cell.
    if (!date.isValid())
        return {};
    // The longest runs are replaced first: "mm" replaced first would turn "mmm" into "MMm".
    // Lower-case "dd" and "yyyy" already mean day and year to Qt, so "dd-mmm-yyyy" becomes
    // "dd-MMM-yyyy".
    QString qt = format.toLower();
    qt.replace(QLatin1String("mmmm"), QLatin1String("MMMM"));
    qt.replace(QLatin1String("mmm"), QLatin1String("MMM"));
    qt.replace(QLatin1String("mm"), QLatin1String("MM"));
    return dates::monthNamesLocale().toString(date, qt);
}

// The text the grid shows for a value in a style; text() returns the same thing.
QString shown(const QVariant& value, const SheetStyle& style)
{
    if (value.metaType().id() == QMetaType::QDate)
        return shownDate(value.toDate(), dateFormatOf(style));
    if (value.metaType().id() == QMetaType::Double) {
        const double v = value.toDouble();
        // The two-decimal formats show fixed decimals: 1234.5 shows as "1234.50".
        if (style.numberFormat == QLatin1String("0.00") || style.numberFormat == QLatin1String("#,##0.00"))
            return QString::number(v, 'f', 2);
        // Other numbers use up to 15 significant digits: 2.0 shows as "2" and 0.1 as "0.1".
        return QString::number(v, 'g', 15);
    }
    // Texts as they are; an empty value gives an empty string.
    return value.toString();
}

// At 15 twips to the pixel, as the view's conversions divide, this is 20 pixels.
constexpr int kDefaultRowTwips = 300;

// Pixels for a width in sheet units (1/256 of a character of the default font).
int unitsToPixels(int units) { return units <= 0 ? 0 : std::max(4, units * 9 / 256 + 4); }

}  // namespace

// Rows and columns are counted from 0 here; ReportSheet subtracts 1 from its callers' numbers.
class SheetModel : public QAbstractTableModel {
public:
    // Rows are ragged: each is only as long as its last cell that was set.
    QVector<QVector<Cell>> rows;
    // Styles are only ever appended, so a stored index stays valid.
    QVector<SheetStyle> styles{SheetStyle{}};
    QMap<int, int> widthUnits;  // by column from 1
    QMap<int, int> heightTwips; // by row from 1
    QSet<int> notInWorkbook;    // columns from 1
    int lastColumn = 1;
    // rowsShown is what the view has been told; changed() moves it to wantedRows(). For example,
    // 100 data rows with minimumRows 40 give 105 rows shown.
    int minimumRows = 40;
    int rowsShown = 40;
    // While set, changed() does nothing, so a fill of many cells costs one update.
    bool filling = false;
    // Each entry is the tail of a list cut by dropRowsFrom, freed from the back by the timer.
    std::vector<QVector<QVector<Cell>>> dropped;  // rows of lists replaced, still to be freed

    // A sheet always shows some empty rows below the data.
    int wantedRows() const { return std::max<int>(minimumRows, static_cast<int>(rows.size()) + 5); }

    // The view sees rowsShown and not rows.size(), so its row count changes only inside
    // changed()'s insert and remove notifications.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rowsShown; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : lastColumn; }

    // Null for any cell past the end of its row or of the grid, which callers treat as empty.
    const Cell* cell(int row, int column) const
    {
        if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
            return nullptr;
        return &rows[row][column];
    }

    // Grows the grid so the cell exists; it does not notify the view.
    Cell& cellFor(int row, int column)
    {
        if (rows.size() <= row)
            rows.resize(row + 1);
        auto& r = rows[row];
        if (r.size() <= column)
            r.resize(column + 1);
        return r[column];
    }

    // A linear search, so equal styles share one index.
    quint16 styleIndex(const SheetStyle& style)
    {
        for (int i = 0; i < styles.size(); ++i)
            if (styles[i] == style)
                return static_cast<quint16>(i);
        styles.push_back(style);
        return static_cast<quint16>(styles.size() - 1);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const Cell* c = cell(index.row(), index.column());
        // A cell that does not exist uses the default style.
        const SheetStyle& st = styles[c ? c->style : 0];
        switch (role) {
        case Qt::DisplayRole:
            return c ? shown(c->value, st) : QString();
        case Qt::FontRole: {
            QFont font(st.fontName);
            font.setPointSize(st.fontSize);
            font.setBold(st.bold);
            return font;
        }
        case Qt::ForegroundRole:
            return st.colour;
        case Qt::BackgroundRole:
            return st.fill.isValid() ? QVariant(st.fill) : QVariant();
        case Qt::TextAlignmentRole: {
            // An explicit alignment wins; otherwise numbers go right and texts and dates go left.
            if (st.alignment)
                return QVariant::fromValue(st.alignment | Qt::AlignVCenter);
            const bool number = c && c->value.metaType().id() == QMetaType::Double;
            return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        case Qt::UserRole:
            // BorderDelegate reads this role to decide whether to frame the cell.
            return st.borders;
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        QString name;
        // Letters as in a spreadsheet: section 0 gives "A", 25 gives "Z", and 27 (n = 28) gives
        // 'B' and then n = 1 gives 'A', so "AB".
        for (int n = section + 1; n > 0; n = (n - 1) / 26)
            name.prepend(QChar('A' + (n - 1) % 26));
        return name;
    }

    // Tells the view about new contents without a reset, which would lose
    // the column widths.
    void changed()
    {
        if (filling)
            return;
        // Inserting or removing only the difference keeps the sizes of the sections already there.
        const int wanted = wantedRows();
        if (wanted > rowsShown) {
            beginInsertRows({}, rowsShown, wanted - 1);
            rowsShown = wanted;
            endInsertRows();
        } else if (wanted < rowsShown) {
            beginRemoveRows({}, wanted, rowsShown - 1);
            rowsShown = wanted;
            endRemoveRows();
        }
        // The whole grid is repainted, because the setters do not say which cell changed.
        emit dataChanged(index(0, 0), index(rowsShown - 1, lastColumn - 1));
    }

    // Only the view's column count changes; cells beyond the new count stay in rows.
    void setColumns(int count)
    {
        if (count > lastColumn) {
            beginInsertColumns({}, lastColumn, count - 1);
            lastColumn = count;
            endInsertColumns();
        } else if (count < lastColumn) {
            beginRemoveColumns({}, count, lastColumn - 1);
            lastColumn = count;
            endRemoveColumns();
        }
    }
};

namespace {
// Draws the thin cell borders of styled cells over the grid lines.
class BorderDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell is painted as usual first, so the frame goes over its background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (index.data(Qt::UserRole).toBool()) {
            painter->save();
            painter->setPen(QPen(Qt::black, 1));
            // Shrunk by one pixel so the right and bottom edges fall inside the cell.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }
};
}  // namespace

ReportSheet::ReportSheet(QWidget* parent) : QTableView(parent), model_(new SheetModel)
{
    model_->setParent(this);
    // With interval 0 the timer fires whenever the event loop is idle, so freeing runs between the
    // window's events.
    freeing_ = new QTimer(this);
    freeing_->setInterval(0);
    connect(freeing_, &QTimer::timeout, this, [this] {
        constexpr int kRowsAtOnce = 5000;
        auto& dropped = model_->dropped;
        if (!dropped.empty()) {
            auto& rows = dropped.back();
            // Takes up to 5000 rows from the newest list per tick: 12000 dropped rows take three
            // ticks (5000, 5000, 2000).
            rows.resize(std::max<qsizetype>(0, rows.size() - kRowsAtOnce));
            if (rows.isEmpty())
                dropped.pop_back();
        }
        if (dropped.empty())
            freeing_->stop();
    });
    setModel(model_);
    // Tab leaves the sheet for the next control, as in the entry fields;
    // the arrows move inside it.
    setTabKeyNavigation(false);
    setItemDelegate(new BorderDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // 300 twips over 15 gives 20 pixels.
    verticalHeader()->setDefaultSectionSize(kDefaultRowTwips / 15);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    // Rows that come into view take the heights set for them.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        const auto& heights = model_->heightTwips;
        for (auto it = heights.lowerBound(first + 1); it != heights.cend() && it.key() <= last + 1; ++it)
            verticalHeader()->resizeSection(it.key() - 1, std::max(1, it.value() / 15));
    });
    // Rows are reported from 1, and a double click on an empty row below the data is reported too.
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row() + 1);
    });
}

void ReportSheet::setText(int row, int column, const QString& text)
{
    model_->cellFor(row - 1, column - 1).value = text;
    model_->changed();
}

void ReportSheet::setNumber(int row, int column, double value)
{
    model_->cellFor(row - 1, column - 1).value = value;
    model_->changed();
}

void ReportSheet::setDate(int row, int column, const QDate& date)
{
    // An invalid date leaves the cell empty, so usedRows counts it only if it has a style.
    model_->cellFor(row - 1, column - 1).value = date.isValid() ? QVariant(date) : QVariant();
    model_->changed();
}

void ReportSheet::setStyle(int row, int column, const SheetStyle& style)
{
    model_->cellFor(row - 1, column - 1).style = model_->styleIndex(style);
    model_->changed();
}

void ReportSheet::setRowStyle(int row, int firstColumn, int lastColumn, const SheetStyle& style)
{
    const quint16 index = model_->styleIndex(style);
    for (int c = firstColumn; c <= lastColumn; ++c)
        model_->cellFor(row - 1, c - 1).style = index;
    model_->changed();
}

// Returns the index so callers can pass it to setRowStyleIndex without another search.
int ReportSheet::styleIndex(const SheetStyle& style) { return model_->styleIndex(style); }

void ReportSheet::setRowStyleIndex(int row, int firstColumn, int lastColumn, int index)
{
    // An out-of-range index is clamped: with three styles, -1 gives 0 and 7 gives 2.
    const auto style = static_cast<quint16>(std::clamp<int>(index, 0, static_cast<int>(model_->styles.size()) - 1));
    for (int c = firstColumn; c <= lastColumn; ++c)
        model_->cellFor(row - 1, c - 1).style = style;
    model_->changed();
}

QString ReportSheet::text(int row, int column) const
{
    const Cell* c = model_->cell(row - 1, column - 1);
    return c ? shown(c->value, model_->styles[c->style]) : QString();
}

QVariant ReportSheet::value(int row, int column) const
{
    const Cell* c = model_->cell(row - 1, column - 1);
    return c ? c->value : QVariant();
}

// An empty cell reports the default style.
SheetStyle ReportSheet::style(int row, int column) const
{
    const Cell* c = model_->cell(row - 1, column - 1);
    return model_->styles[c ? c->style : 0];
}

// Widths are in 1/256 of a character. Zero or less hides the column on screen; saveWorkbook writes
// it hidden.
void ReportSheet::setSheetColumnWidth(int column, int units)
{
    if (column > model_->lastColumn)
        setLastColumn(column);
    model_->widthUnits[column] = units;
    setColumnHidden(column - 1, units <= 0);
    if (units > 0)
        horizontalHeader()->resizeSection(column - 1, unitsToPixels(units));
    updateGeometry();
}

// Wide enough for every column with the row headings and a scroll bar, and tall enough for 20 rows
// of the default height.
QSize ReportSheet::sizeHint() const
{
    constexpr int kRowsInView = 20;
    const int scrollBar = QTableView::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int frame = 2 * frameWidth();
    const int rowHeadings = verticalHeader()->isHidden() ? 0 : verticalHeader()->sizeHint().width();
    const int headings = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    const int width = frame + rowHeadings + horizontalHeader()->length() + scrollBar;
    const int height = frame + headings + kRowsInView * verticalHeader()->defaultSectionSize() + scrollBar;
    return QSize(width, height).expandedTo(minimumSize());
}

int ReportSheet::sheetColumnWidth(int column) const
{
    // 9 characters × 256 = 2304.
    return model_->widthUnits.value(column, 2304);  // a spreadsheet's default of 9 characters
}

// Newly added columns take their stored width or the default one; columns removed from the view
// keep their cells.
void ReportSheet::setLastColumn(int column)
{
    const int before = model_->lastColumn;
    model_->setColumns(std::max(1, column));
    for (int c = before + 1; c <= model_->lastColumn; ++c)
        horizontalHeader()->resizeSection(c - 1, unitsToPixels(sheetColumnWidth(c)));
    updateGeometry();
}

int ReportSheet::lastColumn() const { return model_->lastColumn; }

// Only saveWorkbook reads this; the screen still shows the column.
void ReportSheet::setColumnInWorkbook(int column, bool written)
{
    if (written)
        model_->notInWorkbook.remove(column);
    else
        model_->notInWorkbook.insert(column);
}

bool ReportSheet::columnInWorkbook(int column) const { return !model_->notInWorkbook.contains(column); }

// The height is always kept, but applied to the view only if the row is shown; the rowsInserted
// handler applies it later otherwise. Zero twips still gives a 1-pixel row.
void ReportSheet::setSheetRowHeight(int row, int twips)
{
    if (row < 1)
        return;
    model_->heightTwips[row] = std::max(0, twips);
    if (row <= model_->rowsShown)
        verticalHeader()->resizeSection(row - 1, std::max(1, twips / 15));
}

int ReportSheet::sheetRowHeight(int row) const { return model_->heightTwips.value(row, kDefaultRowTwips); }

// A minimum: the view still shows 5 rows past the data when there are more.
void ReportSheet::setSheetRows(int rows)
{
    model_->minimumRows = std::max(1, rows);
    model_->changed();
}

// Can be more than the number passed to setSheetRows.
int ReportSheet::sheetRows() const { return model_->rowsShown; }

// Scans up from the bottom for the last row with a value or a non-default style; 0 for an empty
// sheet.
int ReportSheet::usedRows() const
{
    for (int r = static_cast<int>(model_->rows.size()) - 1; r >= 0; --r)
        for (const Cell& c : model_->rows[r])
            if (c.value.isValid() || c.style != 0)
                return r + 1;
    return 0;
}

// Rows from first to last, counted from 1, lose both values and styles; a last past the data is
// cut to it.
void ReportSheet::clearRows(int first, int last)
{
    auto& rows = model_->rows;
    const int from = std::max(0, first - 1);
    const int to = std::min(static_cast<int>(rows.size()), last);
    for (int r = from; r < to; ++r)
        rows[r].clear();
    // Trailing empty rows are removed so that wantedRows() can shrink.
    while (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    model_->changed();
}

void ReportSheet::dropRowsFrom(int first)
{
    auto& rows = model_->rows;
    const int from = std::max(0, first - 1);
    if (from >= rows.size())
        return;
    // The rows kept move back; the others leave with the old list whole, and
    // are freed a few thousand at a time between the window's events (freeing
    // them on another thread would make this one wait for the allocator).
    QVector<QVector<Cell>> dropped;
    // The swap leaves the whole old list in dropped; the rows kept are moved out of it, and the
    // rest stay there to be freed later.
    dropped.swap(rows);
    rows.reserve(from);
    for (int r = 0; r < from; ++r)
        rows.append(std::move(dropped[r]));
    while (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    model_->changed();
    // Queued after changed(), so the view no longer shows these rows when they are freed.
    model_->dropped.push_back(std::move(dropped));
    if (!freeing_->isActive())
        freeing_->start();
}

void ReportSheet::clearAll()
{
    clearRows(1, static_cast<int>(model_->rows.size()));
    // Titles run over the cells beside them; another layout has its own.
    clearSpans();
}

void ReportSheet::beginFill() { model_->filling = true; }

// The sheet holds its notifications for as long as this object lives; its destructor calls
// endFill, which updates the view once.
SheetFill::SheetFill(ReportSheet& sheet) : sheet_(sheet) { sheet_.beginFill(); }
SheetFill::~SheetFill() { sheet_.endFill(); }

void ReportSheet::endFill()
{
    model_->filling = false;
    model_->changed();
}

// Returns an empty string on success, otherwise a message for the clerk.
QString ReportSheet::saveWorkbook(const QString& path) const
{
    const QByteArray file = path.toLocal8Bit();
    // Each row goes to the file as it is written, so a long list takes no
    // more memory than one row; the rows must then come in order, as below.
    lxw_workbook_options options{};
    // In this mode the writer takes rows in increasing order only; the loop below writes them that
    // way.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(file.constData(), &options);
    if (!workbook)
        return QStringLiteral("The workbook could not be started.");
    // With no name given, the library gives the sheet its default name.
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);

    // A style's format, and for a date cell the same with a date format.
    std::map<std::pair<quint16, bool>, lxw_format*> formats;
    QVector<QByteArray> keep;  // texts handed to the writer live until the file is closed
    auto formatOf = [&](quint16 index, bool date) -> lxw_format* {
        auto it = formats.find({index, date});
        if (it != formats.end())
            return it->second;
        const SheetStyle& st = model_->styles[index];
        lxw_format* f = workbook_add_format(workbook);
        keep.push_back(st.fontName.toUtf8());
        format_set_font_name(f, keep.back().constData());
        format_set_font_size(f, st.fontSize);
        if (st.bold)
            format_set_bold(f);
        // The colour is masked to 0xRRGGBB, dropping alpha.
        format_set_font_color(f, static_cast<lxw_color_t>(st.colour.rgb() & 0xFFFFFF));
        if (st.borders)
            format_set_border(f, LXW_BORDER_THIN);
        if (st.fill.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, static_cast<lxw_color_t>(st.fill.rgb() & 0xFFFFFF));
        }
        if (st.alignment & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (st.alignment & Qt::AlignHCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        else if ((st.alignment & Qt::AlignLeft) || date)
            format_set_align(f, LXW_ALIGN_LEFT);  // the screen sets dates to the left as texts
        // Always centred vertically, as the view draws every cell.
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        const QString numberFormat = date ? dateFormatOf(st) : st.numberFormat;
        if (!numberFormat.isEmpty()) {
            keep.push_back(numberFormat.toUtf8());
            format_set_num_format(f, keep.back().constData());
        }
        formats[{index, date}] = f;
        return f;
    };

    // The workbook's column of each sheet column (from 0); -1 for one left out.
    int columns = model_->lastColumn;
    for (const auto& row : model_->rows)
        columns = std::max(columns, static_cast<int>(row.size()));
    // Indexed from 1. For example, with four columns and column 2 left out: target[1] = 0,
    // target[3] = 1, target[4] = 2.
    QVector<int> target(columns + 1, -1);
    for (int c = 1, out = 0; c <= columns; ++c)
        if (columnInWorkbook(c))
            target[c] = out++;

    // A hidden column is written with the library's default width and the hidden flag, so it keeps
    // its place.
    for (int c = 1; c <= model_->lastColumn; ++c) {
        if (target[c] < 0)
            continue;
        const int units = sheetColumnWidth(c);
        lxw_row_col_options hidden{};
        hidden.hidden = units <= 0 ? LXW_TRUE : LXW_FALSE;
        worksheet_set_column_opt(sheet, static_cast<lxw_col_t>(target[c]), static_cast<lxw_col_t>(target[c]),
                                 units <= 0 ? LXW_DEF_COL_WIDTH : units / 256.0, nullptr, &hidden);
    }
    QByteArray utf8;  // the writer copies each text, so one buffer serves them all
    // Rows past the data that have a height set are written as well.
    const int heightRows = model_->heightTwips.isEmpty() ? 0 : model_->heightTwips.lastKey();
    const int rowsToWrite = std::max(static_cast<int>(model_->rows.size()), heightRows);
    for (int r = 0; r < rowsToWrite; ++r) {
        // A row's height goes before its cells: rows leave memory in order.
        const auto height = model_->heightTwips.constFind(r + 1);
        if (height != model_->heightTwips.cend())
            worksheet_set_row(sheet, static_cast<lxw_row_t>(r), height.value() / 20.0, nullptr);
        if (r >= model_->rows.size())
            continue;
        const auto& row = model_->rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const Cell& cell = row[c];
            const auto rr = static_cast<lxw_row_t>(r);
            // c counts from 0, target from 1.
            const int to = target[c + 1];
            if (to < 0)
                continue;  // left out
            const auto cc = static_cast<lxw_col_t>(to);
            const int type = cell.value.metaType().id();
            if (type == QMetaType::QDate) {
                const QDate d = cell.value.toDate();
                // A date is written as that day at midnight, always with a date format.
                lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0.0};
                worksheet_write_datetime(sheet, rr, cc, &when, formatOf(cell.style, true));
                continue;
            }
            // Style 0 is written with no format, leaving the library's default.
            lxw_format* format = cell.style ? formatOf(cell.style, false) : nullptr;
            if (type == QMetaType::Double) {
                worksheet_write_number(sheet, rr, cc, cell.value.toDouble(), format);
                continue;
            }
            // An empty cell with a style is written blank so that its format shows; an empty cell
            // without one is skipped.
            const QString text = cell.value.isValid() ? cell.value.toString() : QString();
            if (!text.isEmpty()) {
                utf8 = text.toUtf8();
                worksheet_write_string(sheet, rr, cc, utf8.constData(), format);
            } else if (format) {
                worksheet_write_blank(sheet, rr, cc, format);
            }
        }
    }
    // The file is written only on closing, so every write error shows up here.
    const lxw_error result = workbook_close(workbook);
    if (result == LXW_NO_ERROR)
        return {};
    // The library's own words say little ("Usually a permissions error"):
    // the clerk is told where, and the likely reason.
    const QFileInfo chosen(path);
    QString reason;
    // A missing folder is checked first, whatever the library reported.
    if (!chosen.absoluteDir().exists())
        reason = QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(chosen.absolutePath()));
    else if (result == LXW_ERROR_CREATING_XLSX_FILE || result == LXW_ERROR_CREATING_TMPFILE)
        reason = QStringLiteral("The file may be open in another program, or the folder may not take new files.");
    else
        reason = QStringLiteral("The spreadsheet library said: ") + QString::fromLocal8Bit(lxw_strerror(result));
    return QStringLiteral("The workbook could not be saved as %1.\r\n%2").arg(QDir::toNativeSeparators(path), reason);
}

// Ctrl+End goes to the last used row instead of the empty rows shown below the data.
QModelIndex ReportSheet::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    const bool toBottom = (modifiers & Qt::ControlModifier) && action == MoveEnd;
    const int lastUsed = usedRows() - 1;
    // For example, with 100 used rows and 105 shown, Ctrl+End would land at row index 104 and goes
    // to 99 instead, in the same column. On an empty sheet the move is unchanged.
    if (!toBottom || lastUsed < 0 || !next.isValid() || next.row() <= lastUsed)
        return next;
    return model_->index(lastUsed, next.column());
}
