/*
 * Helpers for read-only list grids. setupGrid fixes row-wise single selection, row height and
 * column widths given in twips. cellText and setCellText read and write QTableWidget cells,
 * creating items when missing. layOutChoiceScreen stacks the grid over a right-aligned button row.
 * A delegate keeps a cell's own text colour on the selected row.
 */
#include "core/grid.h"

#include "core/screens.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

void setupGrid(QTableView* grid, std::initializer_list<int> widthsInTwips, bool showHeadings)
{
    // A view over a model of its own has its columns already.
    if (auto* widget = qobject_cast<QTableWidget*>(grid))
        widget->setColumnCount(static_cast<int>(widthsInTwips.size()));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setVisible(showHeadings);
    grid->verticalHeader()->setDefaultSectionSize(22);
    // Columns are numbered from 0 in the order of the list; a width of 0 hides that column.
    int column = 0;
    int visibleWidth = 0;
    for (int width : widthsInTwips) {
        grid->setColumnHidden(column, width == 0);
        if (width > 0) {
            grid->setColumnWidth(column, twips(width));
            visibleWidth += twips(width);
        }
        ++column;
    }
    // Visible widths plus 4 pixels plus the vertical scroll bar's width, so the shown columns fit
    // even while the scroll bar is there. Widths {0, 2000} hide column 0 and give twips(2000) plus
    // that margin.
    grid->setMinimumWidth(visibleWidth + 4 + grid->verticalScrollBar()->sizeHint().width());
    // Space beyond the minimum goes to the last column.
    grid->horizontalHeader()->setStretchLastSection(true);
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell never filled has no item, which reads as "".
    return item ? item->text() : QString();
}

void setCellText(QTableWidget* grid, int row, int column, const QString& text)
{
    // An existing item is reused, keeping its other settings; otherwise a new item is handed to
    // the grid.
    if (QTableWidgetItem* item = grid->item(row, column))
        item->setText(text);
    else
        grid->setItem(row, column, new QTableWidgetItem(text));
}

void layOutChoiceScreen(QWidget* screen, QTableWidget* grid, std::initializer_list<QPushButton*> buttons)
{
    auto* layout = new QVBoxLayout(screen);
    layout->addWidget(grid);
    auto* row = new QHBoxLayout;
    // The stretch ahead of the buttons pushes them to the right edge.
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    layout->addLayout(row);
}

namespace {
class ColourKeepingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Only cells whose model gives a ForegroundRole brush are changed: the highlight is lightened
    // to 185% and the selected text takes the cell's colour. Cells without one keep the style's
    // highlight.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant colour = index.data(Qt::ForegroundRole);
        if (colour.canConvert<QBrush>()) {
            // A pale highlight, on which the colour can still be read.
            option->palette.setColor(QPalette::Highlight, option->palette.color(QPalette::Highlight).lighter(185));
            option->palette.setBrush(QPalette::HighlightedText, colour.value<QBrush>());
        }
    }
};
}  // namespace

// The delegate is parented to the grid, so it goes with it, and it replaces any delegate set
// before.
void keepColoursWhenSelected(QTableView* grid) { grid->setItemDelegate(new ColourKeepingDelegate(grid)); }
