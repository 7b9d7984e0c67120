#include "widgets/pick_list.h"

#include "core/database.h"
#include "core/session_context.h"
#include "widgets/sliced_fill.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int kColumns = 12;
// The first look of a list: enough rows to show it, and to find a name typed
// at once near its top.
constexpr int kFirstLookRows = 100;
frmListView* openPopup = nullptr;
}  // namespace

// Rows of the grid below the heading row; grid row r is model row r - 1.
// The texts of all cells sit one after another in a few large blocks, each
// cell noting its place: a list of every employee loads, and goes away when
// the list closes, without an allocation per cell.
class PickModel : public QAbstractTableModel {
public:
    QStringList headings = QStringList(kColumns, QString());
    int gridRows = 100;
    std::array<Qt::Alignment, kColumns> alignment{};

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : gridRows - 1; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }

    // Columns 1 .. stored of each row hold texts; the others are empty.
    void setStoredColumns(int count) { stored_ = count; }
    int rows() const { return stored_ > 0 ? static_cast<int>(places_.size() / static_cast<size_t>(stored_)) : 0; }

    // The next cell of the row being loaded, from its UTF-8, decoded straight
    // into place (UTF-16 never takes more units than UTF-8 bytes).
    void append(QByteArrayView utf8)
    {
        if (blocks_.empty() || blocks_.back().size() >= kBlockCharacters) {
            blocks_.emplace_back();
            blocks_.back().reserve(kBlockCharacters + 4096);
        }
        QString& block = blocks_.back();
        const qsizetype start = block.size();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        block.resize(start + utf8.size());
        const QChar* end = decoder.appendToBuffer(block.data() + start, utf8);
        block.resize(end - block.constData());
        places_.push_back({static_cast<quint32>(blocks_.size() - 1), static_cast<quint32>(start),
                           static_cast<quint32>(block.size() - start)});
    }

    // Every row goes.
    void clearRows()
    {
        blocks_.clear();
        places_.clear();
    }

    // The grid took more rows: from grid row `from` (model row from - 1) on.
    void grew(int before)
    {
        if (gridRows <= before)
            return;
        beginInsertRows({}, before - 1, gridRows - 2);
        endInsertRows();
    }

    void rowsChanged(int first, int last)
    {
        if (last >= first)
            emit dataChanged(index(first, 0), index(last, kColumns - 1));
    }

    QStringView view(int row, int column) const
    {
        if (row < 0 || row >= rows() || column < 1 || column > stored_)
            return {};
        const Place& p = places_[static_cast<size_t>(row) * static_cast<size_t>(stored_) + static_cast<size_t>(column - 1)];
        return QStringView(blocks_[p.block]).mid(p.start, p.length);
    }

    QString text(int row, int column) const { return view(row, column).toString(); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return text(index.row(), index.column());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignment[static_cast<size_t>(index.column())] | Qt::AlignVCenter);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return headings.value(section);
        return {};
    }

    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    static constexpr qsizetype kBlockCharacters = 1 << 20;
    struct Place {
        quint32 block;
        quint32 start;
        quint32 length;
    };
    std::vector<QString> blocks_;
    std::vector<Place> places_;  // stored_ places a row
    int stored_ = 0;
};

frmListView::frmListView() : model_(new PickModel)
{
    loading_ = new SlicedFill(this);
    setWindowFlags(Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    setObjectName(QStringLiteral("frmListView"));
    model_->setParent(this);

    TxtSearch = new QLineEdit(this);
    TxtSearch->setObjectName(QStringLiteral("TxtSearch"));
    TxtSearch->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgb(128, 64, 64); }"));
    GrHelp = new QTableView(this);
    GrHelp->setObjectName(QStringLiteral("GrHelp"));
    GrHelp->setModel(model_);
    GrHelp->setFont(QFont(QStringLiteral("Tahoma")));
    GrHelp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrHelp->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrHelp->setSelectionMode(QAbstractItemView::SingleSelection);
    GrHelp->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    GrHelp->verticalHeader()->setVisible(false);
    GrHelp->verticalHeader()->setDefaultSectionSize(20);
    GrHelp->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GrHelp->horizontalHeader()->setHighlightSections(false);
    GrHelp->setTabKeyNavigation(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(GrHelp);
    layout->addWidget(TxtSearch);
    setTabOrder(TxtSearch, GrHelp);
    selectAllOnFocus({TxtSearch});

    connect(TxtSearch, &QLineEdit::textChanged, this, &frmListView::search);
    connect(GrHelp->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // The row moved to is the one Enter and Esc hand back.
                if (tracking_ && now.isValid()) {
                    searchRow_ = now.row() + 1;
                    takeRow(searchRow_);
                }
            });
    connect(GrHelp, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            takeRow(index.row() + 1);
            close();
        }
    });
}

frmListView::~frmListView()
{
    if (openPopup == this)
        openPopup = nullptr;
}

frmListView* frmListView::current() { return openPopup; }

int frmListView::gridRowCount() const { return model_->gridRows; }
QString frmListView::cell(int row, int column) const { return model_->text(row - 1, column); }
int frmListView::currentRow() const { return GrHelp->currentIndex().isValid() ? GrHelp->currentIndex().row() + 1 : 0; }
int frmListView::topRow() const { return GrHelp->verticalScrollBar()->value() + 1; }

void frmListView::setCurrentRow(int row)
{
    const QModelIndex at = model_->index(row - 1, 1);
    GrHelp->setCurrentIndex(at);
    GrHelp->selectRow(row - 1);
    GrHelp->scrollTo(at);
}

void frmListView::fitColumns()
{
    // Every column as wide as its heading and the rows in sight need, the
    // popup with it, within the screen.
    const int outer = this->width() - GrHelp->width();
    int width = 2 * GrHelp->frameWidth() + GrHelp->verticalScrollBar()->sizeHint().width();
    for (int c = 1; c < kColumns; ++c) {
        if (GrHelp->isColumnHidden(c))
            continue;
        const int wanted = std::max({GrHelp->columnWidth(c), static_cast<QAbstractItemView*>(GrHelp)->sizeHintForColumn(c),
                                     GrHelp->horizontalHeader()->sectionSizeHint(c)});
        GrHelp->setColumnWidth(c, wanted);
        width += wanted;
    }
    const QScreen* screen = this->screen();
    const int room = screen ? screen->availableGeometry().width() - 40 : width;
    width = std::min(std::max(width, GrHelp->width()), room);
    GrHelp->setFixedWidth(width);
    TxtSearch->setFixedWidth(width);
    resize(width + outer, height());
}

void frmListView::scrollToTop(int row) { GrHelp->verticalScrollBar()->setValue(std::max(0, row - 1)); }

bool frmListView::isLoading() const { return loading_->running(); }

void frmListView::startFill(const PickListRequest& request)
{
    setWindowTitle(request.caption);
    const int width = twips(request.formWidth);
    resize(width, 16 * 20 + 60);
    GrHelp->setFixedWidth(twips(request.formWidth - 80));
    TxtSearch->setFixedWidth(GrHelp->width());

    auto setWidth = [this](int column, int widthTwips) {
        GrHelp->setColumnHidden(column, widthTwips <= 0);
        if (widthTwips > 0)
            GrHelp->setColumnWidth(column, twips(widthTwips));
    };
    setWidth(0, 0);
    for (int c = 1; c <= 11; ++c) {
        int w = request.widths[static_cast<size_t>(c - 1)];
        if (c == 2 && w >= 1)
            w -= 450;
        setWidth(c, w);
        model_->headings[c] = request.headings[static_cast<size_t>(c - 1)];
    }
    model_->alignment[2] = Qt::AlignLeft;
    model_->alignment[3] = Qt::AlignLeft;

    shownColumns_ = std::clamp(request.displayFields, 1, 11);
    model_->setStoredColumns(shownColumns_);
    BackgroundQuery::Request query;
    query.sql = request.query;
    query.params = request.params;
    query.firstLook = kFirstLookRows;
    loading_->start(std::move(query), {
        .rows = [this](const RowBlock& rows) { addRows(rows); },
        .restart = [this] { dropRows(); },
        .finished = {},
        .failed = {},
        .stopped = {},
    });
}

void frmListView::addRows(const RowBlock& rows)
{
    const int available = std::min(shownColumns_, rows.columns);
    const int gridBefore = model_->gridRows;
    const int first = rowsLoaded_;
    for (int r = 0; r < rows.rows(); ++r) {
        ++rowsLoaded_;
        if (rowsLoaded_ >= model_->gridRows - 1)
            model_->gridRows += 10;
        for (int c = 0; c < shownColumns_; ++c)
            model_->append(c < available ? rows.utf8(r, c) : QByteArrayView());
    }
    if (!tracking_)
        return;  // not shown yet: the view takes the rows when it is
    model_->grew(gridBefore);
    model_->rowsChanged(first, rowsLoaded_ - 1);
    // A name not found among the rows so far may be in these; the grid takes
    // the new rows in first, so that it can scroll to them.
    if (searchMissed_ && searchRow_ == first + 1) {
        GrHelp->doItemsLayout();
        searchFrom(TxtSearch->text(), first + 1);
    }
}

void frmListView::dropRows()
{
    model_->clearRows();
    rowsLoaded_ = 0;
    model_->gridRows = 100;
    model_->reload();
    if (tracking_) {
        setCurrentRow(1);
        search(TxtSearch->text());
    }
}

namespace {
// The clerk's input while a pick list waits for its first rows: Esc stops the
// loading; other keys are kept for the list's search box, and clicks go
// nowhere (the list is about to open over the screen).
class WaitingInput : public QObject {
public:
    explicit WaitingInput(SlicedFill* fill) : fill_(fill) { qApp->installEventFilter(this); }
    ~WaitingInput() override { qApp->removeEventFilter(this); }
    std::vector<std::unique_ptr<QEvent>> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
                fill_->stop();
            else
                keys.emplace_back(event->clone());
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }

private:
    SlicedFill* fill_;
};
}  // namespace

void frmListView::ShowForm(const PickListRequest& request)
{
    frmListView popup;
    popup.startFill(request);
    // The list opens with its first rows; until then the windows are drawn,
    // Esc stops the loading, and the keys typed meanwhile go to the list.
    std::vector<std::unique_ptr<QEvent>> typed;
    if (popup.isLoading() && popup.rowsLoaded_ == 0) {
        WaitingInput input(popup.loading_);
        QEventLoop first;
        connect(popup.loading_, &SlicedFill::firstRows, &first, &QEventLoop::quit);
        connect(popup.loading_, &SlicedFill::ended, &first, &QEventLoop::quit);
        first.exec();
        typed = std::move(input.keys);
    }
    if (popup.rowsLoaded_ == 0)
        return;
    popup.model_->reload();
    popup.setCurrentRow(1);
    openPopup = &popup;
    for (auto& key : typed)
        QCoreApplication::postEvent(popup.TxtSearch, key.release());
    QEventLoop loop;
    connect(&popup, &frmListView::finished, &loop, &QEventLoop::quit);
    popup.show();
    // Scrolling and the columns' widths need the grid's final size.
    popup.GrHelp->doItemsLayout();
    popup.fitColumns();
    popup.GrHelp->scrollTo(popup.GrHelp->currentIndex());
    CentreInMain(&popup);
    popup.raise();
    popup.activateWindow();
    popup.TxtSearch->setFocus();
    popup.tracking_ = true;
    if (popup.isVisible())
        loop.exec();
    openPopup = nullptr;
}

void frmListView::takeRow(int row)
{
    auto& s = session();
    for (int c = 1; c <= 11; ++c)
        s.pickValue(c) = cell(row, c);
}

void frmListView::search(const QString& text) { searchFrom(text, 1); }

void frmListView::searchFrom(const QString& text, int firstRow)
{
    searchMissed_ = false;
    if (text.isEmpty()) {
        searchRow_ = 1;
        scrollToTop(1);
        setCurrentRow(1);
        session().pickValue(1).clear();
        session().pickValue(2).clear();
        return;
    }
    const QString wanted = text.toUpper();
    for (searchRow_ = firstRow; searchRow_ <= model_->gridRows - 1; ++searchRow_) {
        if (model_->view(searchRow_ - 1, 1).isEmpty()) {
            // The first empty row ends an unsuccessful search: nothing is
            // selected, as nothing will be handed back. While the list still
            // loads, the rows that come are searched on from here.
            searchMissed_ = searchRow_ == rowsLoaded_ + 1;
            const bool tracking = tracking_;
            tracking_ = false;
            GrHelp->clearSelection();
            GrHelp->setCurrentIndex({});
            tracking_ = tracking;
            return;
        }
        if (model_->view(searchRow_ - 1, 2).left(wanted.size()).toString().toUpper() == wanted)
            break;
    }
    if (searchRow_ > model_->gridRows - 1)
        return;
    scrollToTop(searchRow_);
    setCurrentRow(searchRow_);
    takeRow(searchRow_);
}

void frmListView::closeWithSearchRow()
{
    // The row found by the search supplies every value, so that the code, the
    // name and the other columns always belong to one row.
    takeRow(searchRow_);
    close();
}

bool frmListView::previewKey(QKeyEvent* event, QWidget* target)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        closeWithSearchRow();
        return true;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (target == TxtSearch) {
        if (enter) {
            closeWithSearchRow();
            return true;
        }
        if (key == Qt::Key_Down) {
            GrHelp->setFocus();
            return true;
        }
        return false;
    }
    if (enter && (target == GrHelp || GrHelp->isAncestorOf(target))) {
        const int row = currentRow();
        if (row > 0)
            takeRow(row);
        close();
        return true;
    }
    return false;
}

void frmListView::closeEvent(QCloseEvent* event)
{
    Screen::closeEvent(event);
    emit finished();
}

void pickInto(const PickListRequest& request, const std::vector<std::pair<QLineEdit*, int>>& targets)
{
    frmListView::ShowForm(request);
    auto& s = session();
    for (const auto& [field, value] : targets)
        field->setText(s.pickValue(value));
    for (const auto& target : targets)
        s.pickValue(target.second).clear();
}

PickListRequest codeNameList(const QString& query, const QString& caption, const QString& nameHeading, int width)
{
    PickListRequest request;
    request.query = query;
    request.displayFields = 2;
    request.caption = caption;
    request.formWidth = width;
    request.widths[0] = 0;
    request.headings[0] = QStringLiteral("Code");
    request.widths[1] = width;
    request.headings[1] = nameHeading;
    return request;
}

void pickProvider(QLineEdit* code, QLineEdit* name, bool offeredOnly)
{
    const QString query = offeredOnly ? QStringLiteral("Select prov_code,prov_name from  corvina.acc_ph_ser_prov where "
                                                       "cancel_flag=0 order by prov_name")
                                      : QStringLiteral("Select prov_code,prov_name from  corvina.acc_ph_ser_prov order by "
                                                       "prov_name");
    pickInto(codeNameList(query, QStringLiteral("Provider")), {{code, 1}, {name, 2}});
}

void pickServiceType(QLineEdit* code, QLineEdit* name, bool offeredOnly)
{
    const QString query = offeredOnly ? QStringLiteral("Select ser_code,ser_name from  corvina.acc_ph_ser_type where "
                                                       "cancel_flag=0 order by ser_name")
                                      : QStringLiteral("Select ser_code,ser_name from  corvina.acc_ph_ser_type order by "
                                                       "ser_name");
    pickInto(codeNameList(query, QStringLiteral("Provider")), {{code, 1}, {name, 2}});
}

void pickCompany(QLineEdit* code, QLineEdit* name)
{
    const QString query = QStringLiteral("Select comp_code,comp_name  from %1.acc_companymaster  Order by comp_name")
                              .arg(checkedName(session().finYearDbName));
    pickInto(codeNameList(query, QStringLiteral("Department"), QStringLiteral("Department"), 6000), {{code, 1}, {name, 2}});
}
