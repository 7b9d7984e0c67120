#pragma once
// The pick list: a modal popup over a query, with a search box, through which
// code fields choose providers, service types, employees and so on. The
// chosen row comes back in the session's pickValue1 .. pickValue11.
#include "core/database.h"
#include "core/screens.h"

#include <array>
#include <utility>
#include <vector>

class QLineEdit;
class QTableView;
class PickModel;
class SlicedFill;
struct RowBlock;

struct PickListRequest {
    QString query;
    Params params;
    int displayFields = 2;            // query columns shown, 1 to 11
    QString caption;
    int formWidth = 4000;             // twips
    std::array<int, 11> widths{};     // twips, columns 1 to 11
    std::array<QString, 11> headings;
};

class frmListView : public Screen {
    Q_OBJECT
public:
    frmListView();
    ~frmListView() override;

    QTableView* GrHelp;
    QLineEdit* TxtSearch;

    // Runs the query; without rows it returns at once and changes nothing,
    // otherwise it shows the list modally as soon as its first rows are there
    // and returns when it has closed. The rest of a long list (every
    // employee) loads while the list takes keys; Esc stops the loading.
    static void ShowForm(const PickListRequest& request);
    // The popup while it is open (for tests and for the callers' keys).
    static frmListView* current();

    // Grid rows as the grid counts them: row 0 is the heading row.
    int gridRowCount() const;
    QString cell(int row, int column) const;
    int currentRow() const;      // from 1
    int topRow() const;          // the first visible row, from 1
    int searchRow() const { return searchRow_; }
    void setCurrentRow(int row);
    // Rows are still arriving.
    bool isLoading() const;
    int rowsLoaded() const { return rowsLoaded_; }

signals:
    void finished();

protected:
    bool previewKey(QKeyEvent* event, QWidget* target) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void startFill(const PickListRequest& request);
    void addRows(const RowBlock& rows);
    void dropRows();
    void search(const QString& text);
    void searchFrom(const QString& text, int firstRow);
    void takeRow(int row);       // all eleven pick values from one row
    void closeWithSearchRow();
    void scrollToTop(int row);
    void fitColumns();

    PickModel* model_;
    SlicedFill* loading_;
    int shownColumns_ = 2;
    int searchRow_ = 1;
    int rowsLoaded_ = 0;
    bool searchMissed_ = false;  // the search found nothing among the rows loaded so far
    bool tracking_ = false;      // grid moves set the pick values once the list is shown
};

// The callers' protocol: shows the list, then fills each target field from its
// pick value in the order given (code fields first, since a changed code
// empties its names), then empties the pick values it read.
void pickInto(const PickListRequest& request, const std::vector<std::pair<QLineEdit*, int>>& targets);

// The standard two-column lists (code hidden, name shown).
PickListRequest codeNameList(const QString& query, const QString& caption, const QString& nameHeading = QStringLiteral("Name"),
                             int width = 4000);

// The provider and service type lists of the code fields: the code goes into
// code, then the name into name. offeredOnly leaves out cancelled entries (the
// number master offers only those still in use).
void pickProvider(QLineEdit* code, QLineEdit* name, bool offeredOnly);
void pickServiceType(QLineEdit* code, QLineEdit* name, bool offeredOnly);
// The companies of the current financial year.
void pickCompany(QLineEdit* code, QLineEdit* name);
