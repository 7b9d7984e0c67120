#pragma once
// Read-only grids of the list screens: whole rows are chosen, cells hold text.
#include <QString>
#include <QTableWidget>
#include <initializer_list>

class QPushButton;

// The columns of the code-and-name choice grids (company, unit): the code
// hidden, the name shown.
enum CodeNameColumn { CodeCell = 0, NameCell = 1 };

// Sets the columns by their widths in twips; a width of 0 hides the column.
void setupGrid(QTableView* grid, std::initializer_list<int> widthsInTwips, bool showHeadings = false);
// Text of a cell; "" when the cell is empty or missing.
QString cellText(const QTableWidget* grid, int row, int column);
void setCellText(QTableWidget* grid, int row, int column, const QString& text);
// Cells given a colour of their own keep it on the selected row too, on a
// paler highlight, so a marked entry (the default year in red) shows while
// it is the current one.
void keepColoursWhenSelected(QTableView* grid);
// The choice screens (company, unit, financial year): the grid fills the
// screen, the buttons are in a row under it on the right. The grid is made
// before the buttons, so that Tab goes from it to them.
void layOutChoiceScreen(QWidget* screen, QTableWidget* grid, std::initializer_list<QPushButton*> buttons);
