#include "core/screens.h"

#include <algorithm>

#include "core/entry.h"
#include "core/entry_filters.h"
#include "core/guard.h"
#include "core/messages.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QShowEvent>
#include <map>
#include <QTimer>

Screen::Screen(QWidget* parent) : QWidget(parent) { watch(this); }

bool Screen::previewKey(QKeyEvent*, QWidget*) { return false; }

void Screen::setFunctionKeys(std::vector<FunctionKey> keys)
{
    functionKeys_ = std::move(keys);
    applyKeyTips();
}

QString ScreenKey::keyText() const
{
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key))).toString(QKeySequence::PortableText);
}

const ScreenKeyTable* Screen::keyTable() const
{
    return screens::keyTable(QString::fromLatin1(metaObject()->className()));
}

namespace {
// A key the screen itself runs, wherever the focus is (not one that a field
// handles); only the key counts, as the function keys always did.
const ScreenKey* functionKeyOf(const ScreenKeyTable* table, int key)
{
    if (!table)
        return nullptr;
    for (const ScreenKey& k : table->keys)
        if (k.key == key && !k.inField)
            return &k;
    return nullptr;
}
}  // namespace

QStringList Screen::keyTableMismatch() const
{
    QStringList differences;
    const ScreenKeyTable* table = keyTable();
    auto name = [](int key) { return ScreenKey{key}.keyText(); };
    for (const FunctionKey& bound : functionKeys_)
        if (!functionKeyOf(table, bound.key))
            differences << name(bound.key) + QStringLiteral(" bound, not in the table");
    if (table) {
        for (const ScreenKey& k : table->keys) {
            if (!k.inField && std::none_of(functionKeys_.begin(), functionKeys_.end(),
                                           [&k](const FunctionKey& f) { return f.key == k.key; }))
                differences << k.keyText() + QStringLiteral(" in the table, not bound");
            if (!k.control.isEmpty() && !findChild<QWidget*>(k.control))
                differences << k.keyText() + QStringLiteral(" names ") + k.control + QStringLiteral(", which is not there");
        }
    }
    return differences;
}

QString Screen::keyTip(const QWidget* control) const
{
    const ScreenKeyTable* table = keyTable();
    if (!table || !control || control->objectName().isEmpty())
        return {};
    std::vector<const ScreenKey*> named;
    for (const ScreenKey& k : table->keys)
        if (!k.what.isEmpty() && k.control == control->objectName())
            named.push_back(&k);
    // A button whose caption changes with the mode (New / Save) names the
    // keys of what it does now.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control); button && named.size() > 1) {
        const QString caption = QString(button->text()).remove(QLatin1Char('&'));
        std::vector<const ScreenKey*> shown;
        for (const ScreenKey* k : named)
            if (caption.contains(k->what, Qt::CaseInsensitive))
                shown.push_back(k);
        if (!shown.empty())
            named = shown;
    }
    QStringList tips;
    for (const ScreenKey* k : named)
        tips << k->what + QStringLiteral(" (") + k->keyText() + QLatin1Char(')');
    return tips.join(QStringLiteral(" / "));
}

void Screen::applyKeyTips()
{
    const ScreenKeyTable* table = keyTable();
    if (!table)
        return;
    for (const ScreenKey& k : table->keys) {
        if (k.control.isEmpty())
            continue;
        if (QWidget* control = findChild<QWidget*>(k.control)) {
            const QString tip = keyTip(control);
            control->setToolTip(tip);
            control->setStatusTip(tip);
        }
    }
}

void Screen::showEvent(QShowEvent* event)
{
    applyKeyTips();
    QWidget::showEvent(event);
}

bool Screen::closeScreen()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub->close();
    return close();
}

QString Screen::entrySnapshot() const
{
    QString picture;
    for (const QObject* child : findChildren<QObject*>()) {
        if (child->property("notEntry").toBool())
            continue;
        if (const auto* box = qobject_cast<const QLineEdit*>(child); box && !box->isReadOnly())
            picture += box->objectName() + QLatin1Char('=') + box->text();
        else if (const auto* date = qobject_cast<const QDateTimeEdit*>(child))
            picture += date->objectName() + QLatin1Char('=') + date->dateTime().toString(Qt::ISODate);
        else if (const auto* tick = qobject_cast<const QAbstractButton*>(child); tick && tick->isCheckable())
            picture += tick->objectName() + QLatin1Char('=') + (tick->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
        else if (const auto* list = qobject_cast<const QComboBox*>(child))
            picture += list->objectName() + QLatin1Char('=') + list->currentText();
        else
            continue;
        picture += QChar(0x1f);
    }
    return picture;
}

void Screen::markEntryClean() { cleanSnapshot_ = entrySnapshot(); }

bool Screen::hasUnsavedWork() const
{
    return isEnteringRecord() && !discardQuestion().isEmpty() && entrySnapshot() != cleanSnapshot_;
}

bool Screen::mayDiscardEntry()
{
    if (!hasUnsavedWork())
        return true;
    return askYesNoDefaultNo(discardQuestion());
}

void Screen::escapePressed()
{
    if (isEnteringRecord())
        cancelEntry();
    else
        closeScreen();
}

bool Screen::fillList()
{
    if (!listFill_)
        return true;
    listFilled_ = guarded(listFill_);
    return listFilled_;
}

void Screen::broughtBack()
{
    if (!listFilled_)
        fillList();
}

void Screen::restoreFocus()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() != sub)
        return;
    QWidget* w = lastFocus_.data();
    if (w && w != QApplication::focusWidget() && isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this))
        w->setFocus(Qt::OtherFocusReason);
}

void Screen::addEscapeStop(QObject* owner, std::function<bool()> stop)
{
    escapeStops_.push_back({owner, std::move(stop)});
}

bool Screen::stopWorkByEscape()
{
    std::erase_if(escapeStops_, [](const EscapeStop& s) { return s.owner.isNull(); });
    bool stopped = false;
    // A copy: a stop may add or drop others.
    const auto stops = escapeStops_;
    for (const EscapeStop& s : stops)
        if (s.owner && s.stop())
            stopped = true;
    return stopped;
}

void Screen::closeEvent(QCloseEvent* event)
{
    QPointer<QWidget> hadFocus = QApplication::focusWidget();
    bool may = true;
    guarded([&] { may = mayDiscardEntry(); });
    if (!may) {
        event->ignore();
        // The entry goes on where it was: the keyboard comes back to it (a
        // click on the window's close button took it away).
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        activateWindow();
        if (hadFocus && isAncestorOf(hadFocus) && hadFocus->isEnabled() && hadFocus->isVisible())
            hadFocus->setFocus(Qt::OtherFocusReason);
        else
            settleFocus();
        return;
    }
    QWidget::closeEvent(event);
}

void Screen::selectAllOnFocus(std::initializer_list<QLineEdit*> boxes)
{
    for (QLineEdit* box : boxes)
        box->setProperty("selectAllOnFocus", true);
}

void Screen::watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

bool Screen::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(child);
        break;
    }
    case QEvent::ToolTip:
    case QEvent::Enter: {
        // The caption may have changed since (New became Save): the tip
        // follows it before it is shown.
        auto* control = static_cast<QWidget*>(watched);
        if (control != this && !control->objectName().isEmpty()) {
            const QString tip = keyTip(control);
            if (!tip.isEmpty()) {
                control->setToolTip(tip);
                control->setStatusTip(tip);
            }
        }
        break;
    }
    case QEvent::KeyPress: {
        // A key that a control leaves unused travels on to its parents; the
        // screen looks at it once, where it first arrives.
        const quint64 dispatch = screens::keyDispatch();
        if (dispatch != 0 && dispatch == lastKeyDispatch_)
            break;
        lastKeyDispatch_ = dispatch;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* target = static_cast<QWidget*>(watched);
        bool handled = false;
        guarded([&] {
            // Esc stops what is still loading, and nothing more.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && target->window() == window()
                && stopWorkByEscape()) {
                handled = true;
                return;
            }
            // Only the keys of the screen's table act: what the Keyboard
            // help lists is what the keys do.
            // With Ctrl or Alt a key is the window area's (Ctrl+F4 closes,
            // Ctrl+F6 goes to the next window), never the screen's.
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            const bool inTable = plain && functionKeyOf(keyTable(), key->key()) != nullptr;
            const auto function = !inTable ? functionKeys_.end()
                                           : std::find_if(functionKeys_.begin(), functionKeys_.end(),
                                                          [key](const FunctionKey& f) { return f.key == key->key(); });
            // A key the screen took is used up even when its action failed:
            // travelling on to the parents (after a message was answered with
            // a key of its own) it would run a second time.
            if (function != functionKeys_.end()) {
                handled = true;
                function->action();
            } else {
                handled = true;
                handled = previewKey(key, target);
            }
            // Esc that no control used (a popup of the screen's own, such as
            // a calendar, is a window of its own and keeps its Esc).
            if (!handled && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier
                && target->window() == window()) {
                escapePressed();
                handled = true;
            }
            // The keypad's Enter counts as Enter.
            if (!handled && isEnterKey(key->key()) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
                handled = followEnterOrder(target);
        });
        if (handled)
            return true;
        break;
    }
    case QEvent::FocusIn: {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && box->property("selectAllOnFocus").toBool()) {
            SelectAllText(box);
            // A mouse click places the caret after the focus arrives.
            QTimer::singleShot(0, box, [box] {
                if (box->hasFocus())
                    SelectAllText(box);
            });
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Screen::setEnterOrder(std::vector<EnterStep> steps) { enterOrder_ = std::move(steps); }

bool Screen::followEnterOrder(QWidget* target)
{
    for (const EnterStep& step : enterOrder_) {
        if (target != step.from && !step.from->isAncestorOf(target))
            continue;
        if (!step.mayLeave || step.mayLeave()) {
            // A field that is off in this mode is passed over for the one
            // its own step leads to.
            QWidget* to = step.to;
            for (std::size_t hops = 0; to && !(to->isEnabled() && to->isVisible()) && hops < enterOrder_.size(); ++hops) {
                const auto next = std::find_if(enterOrder_.begin(), enterOrder_.end(),
                                               [to](const EnterStep& s) { return s.from == to; });
                to = next == enterOrder_.end() ? nullptr : next->to;
            }
            if (to && to->isEnabled() && to->isVisible())
                to->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    // Enter presses the focused button, as Space does.
    if (auto* button = qobject_cast<QAbstractButton*>(target); button && button->isEnabled()) {
        button->click();
        return true;
    }
    return false;
}

bool Screen::choicesMade(std::initializer_list<RequiredChoice> choices)
{
    for (const RequiredChoice& choice : choices) {
        if (choice.name->text().isEmpty()) {
            showInfo(choice.message);
            settleFocus(choice.code);
            return false;
        }
    }
    return true;
}

void Screen::settleFocus(QWidget* preferred)
{
    auto usable = [this](QWidget* w) {
        return w && (w == this || isAncestorOf(w)) && w->isEnabled() && w->isVisibleTo(this)
            && w->focusPolicy() != Qt::NoFocus;
    };
    if (usable(preferred)) {
        preferred->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* current = QApplication::focusWidget();
    if (current && current != this && isAncestorOf(current) && current->isEnabled())
        return;
    // The first enabled control in the screen's Tab order.
    QWidget* w = nextInFocusChain();
    for (int guard = 0; w && w != this && guard < 1000; ++guard, w = w->nextInFocusChain()) {
        if (usable(w) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void CentreInMain(QWidget* screen)
{
    QWidget* frame = screen->parentWidget();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        QMdiArea* area = sub->mdiArea();
        if (!area)
            return;
        const QSize inner = area->viewport()->size();
        sub->move(std::max(0, (inner.width() - sub->width()) / 2), std::max(0, (inner.height() - sub->height()) / 2));
        return;
    }
    // A window of its own (the pick list, the screens before the main window):
    // over the main window when there is one, else in the middle of the desktop.
    QRect around = screen->screen() ? screen->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    if (QMdiArea* mdi = screens::mainArea())
        around = QRect(mdi->viewport()->mapToGlobal(QPoint(0, 0)), mdi->viewport()->size());
    screen->move(around.left() + (around.width() - screen->width()) / 2,
                 around.top() + (around.height() - screen->height()) / 2);
}

ScreenNews& screenNews()
{
    static ScreenNews news;
    return news;
}

void announce(const QString& text) { emit screenNews().announced(text); }

namespace screens {
namespace {
quint64 keyDispatchCount = 0;

QPointer<QMdiArea>& area()
{
    static QPointer<QMdiArea> current;
    return current;
}

QMap<QString, QPointer<QWidget>>& registry()
{
    static QMap<QString, QPointer<QWidget>> all;
    return all;
}

QMap<QString, std::function<void()>>& openers()
{
    static QMap<QString, std::function<void()>> all;
    return all;
}

std::map<QString, ScreenKeyTable>& keyRegistry()
{
    static std::map<QString, ScreenKeyTable> all;
    return all;
}
}  // namespace

const ScreenKeyTable& registerKeys(ScreenKeyTable table)
{
    const QString name = table.screen;
    ScreenKeyTable& stored = keyRegistry()[name];
    stored = std::move(table);
    return stored;
}

const ScreenKeyTable* keyTable(const QString& screen)
{
    const auto it = keyRegistry().find(screen);
    return it == keyRegistry().end() ? nullptr : &it->second;
}

std::vector<const ScreenKeyTable*> keyTables()
{
    std::vector<const ScreenKeyTable*> all;
    for (const auto& [name, table] : keyRegistry())
        all.push_back(&table);
    std::sort(all.begin(), all.end(), [](const ScreenKeyTable* a, const ScreenKeyTable* b) {
        return QString::localeAwareCompare(a->title, b->title) < 0;
    });
    return all;
}

const ScreenKeyTable& commonKeys()
{
    static const ScreenKeyTable common{
        QString(), QStringLiteral("Every screen"),
        {
            {Qt::Key_Enter, {}, QStringLiteral("Next field"), {}, false,
             QStringLiteral("Moves to the next field as the screen lays down; on a button, presses it")},
            {Qt::Key_Escape, {}, QStringLiteral("Cancel"), {}, false,
             QStringLiteral("Cancels the entry being made (asking first about what was typed); else closes the screen")},
            {Qt::Key_Tab, {}, QStringLiteral("Next control"), {}, false, {}},
        }};
    return common;
}

std::vector<ScreenKey> entryKeys(std::vector<ScreenKey> more)
{
    std::vector<ScreenKey> keys{
        {Qt::Key_F2, {}, QStringLiteral("New"), QStringLiteral("CmNew")},
        {Qt::Key_F5, {}, QStringLiteral("Save"), QStringLiteral("CmNew")},
        {Qt::Key_F3, {}, QStringLiteral("Edit"), QStringLiteral("CmEdit")},
        {Qt::Key_F8, {}, QStringLiteral("Cancel"), QStringLiteral("CmCancel")},
        {Qt::Key_F9, {}, QStringLiteral("Close"), QStringLiteral("CmClose")},
    };
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

ScreenKey pickKey(const QString& field, const QString& what) { return {Qt::Key_F1, {}, what, field, true}; }

void setOpener(const QString& name, std::function<void()> opener) { openers()[name] = std::move(opener); }

bool open(const QString& name)
{
    const auto it = openers().constFind(name);
    if (it == openers().constEnd() || !*it)
        return false;
    (*it)();
    return true;
}

void noteKeyDispatch() { ++keyDispatchCount; }
quint64 keyDispatch() { return keyDispatchCount; }

void setMainArea(QMdiArea* mdi)
{
    area() = mdi;
    if (!mdi)
        return;
    // Each screen keeps the control that last had the keyboard ...
    static bool watching = false;
    if (!watching) {
        watching = true;
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
            for (QWidget* w = now; w; w = w->parentWidget()) {
                if (auto* screen = qobject_cast<Screen*>(w)) {
                    screen->noteFocus(now);
                    return;
                }
            }
        });
    }
    // ... and gets it back when it is active again: a window system gives the
    // keyboard of a screen coming back to its first control instead.
    QObject::connect(mdi, &QMdiArea::subWindowActivated, mdi, [](QMdiSubWindow* sub) {
        auto* screen = sub ? qobject_cast<Screen*>(sub->widget()) : nullptr;
        if (screen)
            QTimer::singleShot(0, screen, [screen] { screen->restoreFocus(); });
    });
}
QMdiArea* mainArea() { return area(); }

void add(const QString& name, QWidget* screen)
{
    screen->setObjectName(name);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    registry()[name] = screen;
}

QWidget* find(const QString& name)
{
    auto it = registry().find(name);
    if (it == registry().end())
        return nullptr;
    if (it->isNull()) {
        registry().erase(it);
        return nullptr;
    }
    return it->data();
}

QSize openingSize(const QMdiSubWindow* frame)
{
    QSize size = frame->sizeHint().expandedTo(frame->minimumSizeHint());
    // Never larger than the main window's inner area: its buttons stay in sight.
    if (const QMdiArea* mdi = frame->mdiArea()) {
        const QSize inner = mdi->viewport()->size();
        if (inner.isValid() && !inner.isEmpty())
            size = size.boundedTo(inner);
    }
    return size;
}

namespace {
// The child window that has the keyboard, or had it last while the main
// window was in the background: maximised, it makes the next one maximised.
bool showsMaximised(QMdiArea* mdi, const QMdiSubWindow* besides)
{
    const QMdiSubWindow* current = mdi ? mdi->currentSubWindow() : nullptr;
    return current && current != besides && current->isVisible() && current->isMaximized();
}
}  // namespace

void present(QWidget* screen)
{
    QMdiArea* mdi = area();
    const bool isMain = screen->objectName() == QLatin1String("frmMain");
    if (!isMain && mdi && !qobject_cast<QMdiSubWindow*>(screen->parentWidget())) {
        const bool maximised = showsMaximised(mdi, nullptr);
        QMdiSubWindow* sub = mdi->addSubWindow(screen);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(screen->windowIcon());
        screen->show();
        // Over a maximised window the area hands the new one over maximised
        // already: sized and moved in that state it would stay a frameless
        // panel in the middle. It is placed as a normal window first, which
        // is also the size it takes when restored, and then maximised.
        if (sub->isMaximized())
            sub->setWindowState(sub->windowState() & ~Qt::WindowMaximized);
        sub->resize(openingSize(sub));
        CentreInMain(screen);
        sub->show();
        if (maximised)
            sub->showMaximized();
        mdi->setActiveSubWindow(sub);
        return;
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget())) {
        QMdiArea* own = sub->mdiArea();
        if (showsMaximised(own, sub))
            sub->showMaximized();
        else if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        sub->raise();
        if (own)
            own->setActiveSubWindow(sub);
        screen->show();
        if (auto* shown = qobject_cast<Screen*>(screen))
            shown->broughtBack();
        return;
    }
    if (!screen->isVisible() && !isMain) {
        screen->adjustSize();
        CentreInMain(screen);
    }
    screen->show();
    screen->raise();
    screen->activateWindow();
}

bool anyOpenBesideMain(const QString& besides)
{
    for (const QString& name : openNames())
        if (name != QLatin1String("frmMain") && name != besides)
            return true;
    return false;
}

QStringList openNames()
{
    QStringList names;
    for (auto it = registry().begin(); it != registry().end(); ++it)
        if (!it->isNull())
            names << it.key();
    return names;
}

bool closeAllAsking()
{
    const auto all = registry();
    // Screens with unsaved work are asked first: when one stays, the others
    // are all still open as they were.
    for (const bool unsaved : {true, false}) {
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (it->isNull() || it.key() == QLatin1String("frmMain"))
                continue;
            QWidget* screen = it->data();
            auto* own = qobject_cast<Screen*>(screen);
            if ((own && own->hasUnsavedWork()) != unsaved)
                continue;
            bool closed;
            if (own)
                closed = own->closeScreen();
            else if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
                closed = sub->close();
            else
                closed = screen->close();
            if (!closed)
                return false;
        }
    }
    return true;
}

void destroyAll()
{
    const auto all = registry();
    registry().clear();
    for (const auto& screen : all) {
        if (screen.isNull())
            continue;
        QWidget* top = screen.data();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(top->parentWidget()))
            top = sub;
        delete top;
    }
    area() = nullptr;
}

}  // namespace screens
