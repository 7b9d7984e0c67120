/*
 * Connects a code line edit with the name line edit beside it. The constructor can make any change
 * to the code clear the name, and it installs itself as an event filter on the code box. F1 in
 * that box then opens the pick list chosen by list_, which fills both boxes.
 */
#include "widgets/code_field.h"

#include "core/guard.h"
#include "widgets/pick_list.h"

#include <QKeyEvent>
#include <QLineEdit>

CodeField::CodeField(QLineEdit* code, QLineEdit* name, CodeList list, bool offeredOnly, OnCodeChange onChange)
    : QObject(code), code_(code), name_(name), list_(list), offeredOnly_(offeredOnly)
{
    if (onChange == OnCodeChange::EmptyName)
        connect(code_, &QLineEdit::textChanged, name_, &QLineEdit::clear);
    code_->installEventFilter(this);
}

void CodeField::pick()
{
    switch (list_) {
    case CodeList::Provider: pickProvider(code_, name_, offeredOnly_); break;
    case CodeList::ServiceType: pickServiceType(code_, name_, offeredOnly_); break;
    case CodeList::Company: pickCompany(code_, name_); break;
    }
}

bool CodeField::eventFilter(QObject* watched, QEvent* event)
{
    // Only an enabled, editable code box opens the pick list. The press is consumed, so F1 does
    // not reach the screen.
    if (watched == code_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1
        && code_->isEnabled() && !code_->isReadOnly()) {
        guarded([this] { pick(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}
