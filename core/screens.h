#pragma once
// The screens of the program: each exists at most once, is created when first
// shown, lives as a child window of the main window (or on its own before the
// main window exists) and sees every key before its controls.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

class QCloseEvent;
class QMdiSubWindow;
class QShowEvent;
class QKeyEvent;
class QLineEdit;
class QMdiArea;

// Twips of the screen layouts become pixels at 15 twips a pixel.
constexpr int twips(int value) { return value / 15; }

// One step of a screen's Enter order: Enter in `from` (or inside it) moves to
// `to` when mayLeave allows it (a missing test always allows). A test that
// refuses shows its own message, if any, and the focus stays.
struct EnterStep {
    QWidget* from;
    QWidget* to;
    std::function<bool()> mayLeave = {};
};

// One key of a kind of screen, as the clerk learns it: the screen's key
// handling, the tooltips of its buttons and fields, and the Keyboard help all
// read the same table.
struct ScreenKey {
    int key;                                    // Qt::Key_F5
    Qt::KeyboardModifiers modifiers = {};       // for keys with Shift or Ctrl
    QString what = {};                          // "Save"; empty: taken, and does nothing
    QString control = {};                       // the button that does the same, or the field it works in
    bool inField = false;                       // works in `control` only, which handles it itself
    QString more = {};                          // longer words for the Keyboard help, when `what` says too little

    // "F5", "Shift+Del"
    QString keyText() const;
};

// The keys of one kind of screen, under its class name and its title.
struct ScreenKeyTable {
    QString screen;
    QString title;
    std::vector<ScreenKey> keys;
};

class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);
    // Closes the screen together with its child window frame, after asking
    // when it holds unsaved work; false when it stays open.
    bool closeScreen();
    // Closes the screen without asking: what it holds is not the clerk's
    // (a screen left open by someone who logged in before).
    void closeDiscarding()
    {
        markEntryClean();
        closeScreen();
    }

    // Something was typed or picked since the record on the screen was
    // loaded or its entry started.
    bool hasUnsavedWork() const;
    // True when the screen may give its entry up: it holds no unsaved work,
    // or the clerk said Yes to the screen's question (No is the default).
    bool mayDiscardEntry();

    // An open screen brought back (from the menu): a list whose last fill
    // failed is filled again.
    void broughtBack();

    // The control of this screen that last had the keyboard, and giving it
    // back when the screen is active again (another screen closed over it).
    void noteFocus(QWidget* widget) { lastFocus_ = widget; }
    void restoreFocus();

    // Work of the screen that goes on while it takes keys (a list still
    // loading): Esc stops it first, and then does nothing else (the screen
    // stays open). stop returns false when nothing was running. The stop is
    // forgotten once owner is gone.
    void addEscapeStop(QObject* owner, std::function<bool()> stop);

protected:
    // Called with every key pressed anywhere on the screen before the control
    // that receives it (target) sees it; return true when the key has been
    // dealt with. Runs inside the action guard.
    virtual bool previewKey(QKeyEvent* event, QWidget* target);
    // The screen's function keys, looked at before previewKey: each runs its
    // action wherever the focus is. Only the keys of the screen's key table
    // (screens::registerKeys) act; keyTableMismatch() names any difference.
    struct FunctionKey {
        int key;
        std::function<void()> action;
    };
    void setFunctionKeys(std::vector<FunctionKey> keys);
public:
    // The screen's key table, by its class name; null when it has none.
    const ScreenKeyTable* keyTable() const;
    // What differs between the keys the screen binds and its table ("F6
    // bound, not in the table"); empty when they agree.
    QStringList keyTableMismatch() const;
    // The tooltip (and status tip) of a button or field that the key table
    // names: "Save (F5)"; a button that several keys name gets those whose
    // words its caption shows. Empty for other controls.
    QString keyTip(const QWidget* control) const;
    // Puts keyTip on every control the table names.
    void applyKeyTips();
protected:
    // The boxes whose whole text is selected when they get the focus.
    void selectAllOnFocus(std::initializer_list<QLineEdit*> boxes);
    // The screen's Enter order; the base follows it for keys the screen's
    // previewKey leaves alone, passing over a field that is disabled or
    // hidden to the one after it. Enter on a button presses it.
    void setEnterOrder(std::vector<EnterStep> steps);
    // After enabled states changed: the focus goes to preferred when given
    // and enabled, else stays where it is if that is an enabled control of
    // this screen, else goes to the first enabled control, so the screen's
    // keys keep arriving.
    void settleFocus(QWidget* preferred = nullptr);
    // The choices a report needs before it is shown: the first whose name
    // box is empty shows its message and sends the focus to its code box.
    // True when every choice is made.
    struct RequiredChoice {
        const QLineEdit* name;
        QString message;
        QWidget* code;
    };
    bool choicesMade(std::initializer_list<RequiredChoice> choices);

    // The question asked before unsaved work is given up ("Discard the bill
    // being entered?"); screens that hold no entries leave it empty.
    virtual QString discardQuestion() const { return {}; }
    // A record is being added or edited now.
    virtual bool isEnteringRecord() const { return false; }
    // What the clerk can change, as one text: the values of the screen's
    // text boxes, date boxes, tick boxes and drop-down lists (but those with
    // the property "notEntry", such as a grid's floating editor). Screens
    // with more (the lines of a grid) add theirs.
    virtual QString entrySnapshot() const;
    // Takes the picture that later ones are compared with: called when a
    // record is loaded or its entry starts.
    void markEntryClean();
    // The screen's list fill: fillList() runs it in the guard and remembers
    // whether it worked, so that a list left empty by a fault (a server that
    // was down) is filled again when the screen is opened again.
    void setListFill(std::function<void()> fill) { listFill_ = std::move(fill); }
    bool fillList();
    // Esc where no control used it: an entry being made is cancelled
    // (cancelEntry, which asks first when something is unsaved), else the
    // screen closes.
    virtual void escapePressed();
    virtual void cancelEntry() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void watch(QObject* object);
    bool followEnterOrder(QWidget* target);
    quint64 lastKeyDispatch_ = 0;
    std::vector<EnterStep> enterOrder_;
    std::vector<FunctionKey> functionKeys_;
    QString cleanSnapshot_;
    std::function<void()> listFill_;
    bool listFilled_ = true;
    QPointer<QWidget> lastFocus_;
    struct EscapeStop {
        QPointer<QObject> owner;
        std::function<bool()> stop;
    };
    std::vector<EscapeStop> escapeStops_;
    bool stopWorkByEscape();
};

// News that one screen has for others without knowing them: a record was
// saved (kind "bill", its key), so that a list showing it fills again.
class ScreenNews : public QObject {
    Q_OBJECT
signals:
    void recordSaved(const QString& kind, const QString& key);
    // What just happened, for the status bar: "Bill TLETVM000017 saved",
    // "Exported to …", "Sent to the printer …".
    void announced(const QString& text);
};
ScreenNews& screenNews();
// Tells the clerk in the status bar what just happened.
void announce(const QString& text);

// Puts a screen in the middle of the main window's inner area (or of the
// desktop while there is no main window); its size is kept.
void CentreInMain(QWidget* screen);

namespace screens {

// Registers the key table of a kind of screen (a static of the screen's
// source file) and returns it; a second table under the same name replaces
// the first.
const ScreenKeyTable& registerKeys(ScreenKeyTable table);
const ScreenKeyTable* keyTable(const QString& screen);
// Every table registered, by title.
std::vector<const ScreenKeyTable*> keyTables();
// The keys every screen shares (Enter, Esc), handled by the screen base.
const ScreenKeyTable& commonKeys();
// The keys of the entry screens (New F2, Save F5, Edit F3, Cancel F8, Close
// F9 on the buttons CmNew, CmEdit, CmCancel, CmClose), and after them `more`.
std::vector<ScreenKey> entryKeys(std::vector<ScreenKey> more = {});
// F1 in a code field: "Pick a provider".
ScreenKey pickKey(const QString& field, const QString& what);

// Counts key presses as the application hands them out; a key that travels on
// from a control to its parents keeps its number.
void noteKeyDispatch();
quint64 keyDispatch();

void setMainArea(QMdiArea* area);
QMdiArea* mainArea();

void add(const QString& name, QWidget* screen);

// Screens that core itself hands over to (the splash to the login) are opened
// by name; the program registers the opener at start.
void setOpener(const QString& name, std::function<void()> opener);
// Runs the opener of a name; false when none is registered.
bool open(const QString& name);
QWidget* find(const QString& name);
// Shows a screen: inside the main window when there is one, else on its own;
// a screen already open is brought back. While the active child window is
// maximised, the screen shows maximised too; else it opens at the size that
// shows all of it (all its columns) as far as the main window's inner area
// allows, in the middle.
void present(QWidget* screen);
// The size a child window of the main window opens at: its screen's size
// hint with the frame, bounded by the main window's inner area.
QSize openingSize(const QMdiSubWindow* frame);
// true when any screen other than the main window (and `besides`, when
// named) is open, visible or not.
bool anyOpenBesideMain(const QString& besides = {});
QStringList openNames();
// Closes and destroys every screen, the main window included.
void destroyAll();
// Closes every screen but the main window, each asking first when it holds
// unsaved work; false (and the rest left open) when one of them stays.
bool closeAllAsking();

template <class T>
T* find()
{
    return qobject_cast<T*>(find(QString::fromLatin1(T::staticMetaObject.className())));
}

template <class T>
T* get()
{
    if (T* existing = find<T>())
        return existing;
    T* created = new T();
    add(QString::fromLatin1(T::staticMetaObject.className()), created);
    return created;
}

template <class T>
T* show()
{
    T* screen = get<T>();
    present(screen);
    return screen;
}

}  // namespace screens
