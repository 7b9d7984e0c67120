#pragma once
#include <QMainWindow>
#include <QTimer>
#include <QVector>

class QAction;
class QCloseEvent;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QToolBar;

// The main window: menus, toolbar and status text of the session; every
// other screen opens inside it.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain();
    ~frmMain() override;

    QMdiArea* mdiArea;
    QToolBar* tblMain;
    QStatusBar* SBar;
    QLabel* statusPanel1;
    QLabel* statusNews;
    QLabel* statusServer;

    QMenu* mnuTransactions;
    QAction* mnuPhoneType;
    QAction* mnuServiceProvider;
    QAction* mnuTelephoneNos;
    QAction* mnuTelephoneExp;
    QAction* muGenerateVoucherPh;
    QMenu* mnuReports;
    QAction* mnuTelBankStmt;
    QAction* mnuSalaryDeduction;
    QAction* mnuMissingBills;
    QAction* mnuUnusualThresholds;
    QAction* mnuUnusualBills;
    QAction* mnuNumbersByHolder;
    QAction* mnuMonthOverview;
    QAction* mnuTrendCharts;
    QMenu* mnuTools;
    QAction* mnuChangeUnit;
    QAction* mnuChangeFY;
    QAction* mnuChangePwd;
    QAction* mnuUpdateDash;
    QAction* mnuCUGNumbers;
    QAction* mnuRepostNew;
    QMenu* mnuAdministration;
    QAction* mnuUserGroup;
    QAction* mnuCreateUser;
    QMenu* mnuWindow;
    QAction* mnuCascade;
    QAction* mnuTile;
    QAction* mnuCloseAll;
    QAction* mnuNextWindow;       // Ctrl+F6, Ctrl+Tab
    QAction* mnuPreviousWindow;   // Ctrl+Shift+F6, Ctrl+Shift+Tab
    QMenu* mnuHelp;
    QAction* mnuKeyboard;
    QAction* mnuAbout;
    QAction* mnuExit;

    // The Window menu's list of the open screens, as it is when the menu
    // opens: one checkable item each, the active one checked.
    void fillWindowList();
    QList<QAction*> windowListItems() const;

    // The tooltip of a menu item or button that does nothing here.
    static QString notInThisProgram(const QString& caption);

    // Toolbar button by its number, 1 to 16 from the left.
    QAction* toolButton(int number) const;
    void toolButtonClicked(int number);

    // "Close All forms and try again!!!!" while another screen is open;
    // true when the switch may go on.
    bool openWindowsCheck();

    void setStatusText(const QString& text);
    QString statusText() const;

    // The status text of the session as every switch writes it.
    static QString sessionStatusText();
    // "     [Financial Year 01-Apr-2026 - 31-Mar-2027]"
    static QString financialYearText();

private:
    void wireActions();
    QAction* windowListStart_ = nullptr;
    QVector<QAction*> toolButtons_;
    QTimer newsTimer_;

protected:
    // The window's own close button ends the program as Exit does: every
    // screen is asked first.
    void closeEvent(QCloseEvent* event) override;
};

// Tells the screen registry how to open the screens that core hands over to.
void registerScreenOpeners();
