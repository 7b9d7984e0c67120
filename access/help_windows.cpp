/*
 * Builds the Help menu's two windows. frmKeyboard fills a two-column tree with one bold heading
 * per group of keys. The shared keys come first, then the shortcuts found in the main window's
 * menus, then each registered screen's table, and a group with nothing to show is left out.
 * headings and keysUnder read the finished tree back as text. frmAbout shows the build version,
 * the session's server and port, the version the server reports to a query made when the window
 * opens, and the settings file path.
 */
#include "access/help_windows.h"

#include "access/main_window.h"
#include "core/database.h"
#include "core/entry.h"
#include "core/session_context.h"
#include "core/settings.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#ifndef CORVINA_VERSION
// When the build defines no version, the About window shows this text.
#define CORVINA_VERSION "unknown"
#endif

namespace {
// Removes the ampersands that mark mnemonic letters: "&File" becomes "File".
QString plainCaption(QString text) { return text.remove(QLatin1Char('&')); }

QTreeWidgetItem* addHeading(QTreeWidget* tree, const QString& title)
{
    auto* heading = new QTreeWidgetItem(tree, {title});
    // The heading spans both columns, so its title is not cut at the key column's width.
    heading->setFirstColumnSpanned(true);
    QFont bold = heading->font(frmKeyboard::KeyColumn);
    bold.setBold(true);
    heading->setFont(frmKeyboard::KeyColumn, bold);
    return heading;
}

// The heading is made only when the first key with text is met, so a table whose keys all have
// empty text adds nothing.
void addTable(QTreeWidget* tree, const ScreenKeyTable& table)
{
    QTreeWidgetItem* heading = nullptr;
    for (const ScreenKey& key : table.keys) {
        // A key a screen takes and leaves unused is not taught.
        if (key.what.isEmpty())
            continue;
        if (!heading)
            heading = addHeading(tree, table.title);
        // A key's longer text, when it has one, replaces the short text in both the line and its
        // tooltip.
        const QString what = key.more.isEmpty() ? key.what : key.more;
        auto* line = new QTreeWidgetItem(heading, {key.keyText(), what});
        line->setToolTip(frmKeyboard::WhatColumn, what);
    }
}

// The main window's menu items that have keys of their own, as its menus hold them.
void addMainWindowKeys(QTreeWidget* tree)
{
    // With no main window open, its keys are left out.
    const frmMain* main = screens::find<frmMain>();
    if (!main)
        return;
    QTreeWidgetItem* heading = nullptr;
    // Only the menus on the menu bar and their direct items are read, and an item with no shortcut
    // is skipped.
    for (const QAction* top : main->menuBar()->actions()) {
        const QMenu* menu = top->menu();
        if (!menu)
            continue;
        for (const QAction* item : menu->actions()) {
            if (item->shortcuts().isEmpty())
                continue;
            if (!heading)
                heading = addHeading(tree, QStringLiteral("Main window"));
            QStringList keys;
            // Shift+Tab arrives as Backtab; the keyboard says Tab.
            for (const QKeySequence& key : item->shortcuts())
                keys << key.toString(QKeySequence::PortableText).replace(QStringLiteral("Backtab"), QStringLiteral("Tab"));
            // Each menu item gives one line: all its shortcuts joined by commas, then "Menu >
            // Item" as the description.
            new QTreeWidgetItem(heading, {keys.join(QStringLiteral(", ")),
                                          plainCaption(top->text()) + QStringLiteral(" > ") + plainCaption(item->text())});
        }
    }
}
}  // namespace

frmKeyboard::frmKeyboard()
{
    setWindowTitle(QStringLiteral("Keyboard"));
    TvKeys = new QTreeWidget(this);
    TvKeys->setObjectName(QStringLiteral("TvKeys"));
    TvKeys->setColumnCount(2);
    TvKeys->setHeaderLabels({QStringLiteral("Key"), QStringLiteral("What it does")});
    TvKeys->setRootIsDecorated(false);
    // Lines are never highlighted, but the tree still takes focus so its keys can scroll it.
    TvKeys->setSelectionMode(QAbstractItemView::NoSelection);
    TvKeys->setFocusPolicy(Qt::StrongFocus);
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close"));

    // These calls run in the order the headings appear in the tree.
    addTable(TvKeys, screens::commonKeys());
    addMainWindowKeys(TvKeys);
    for (const ScreenKeyTable* table : screens::keyTables())
        addTable(TvKeys, *table);
    // Every heading is expanded, since the tree shows no decoration to open one by hand.
    TvKeys->expandAll();
    TvKeys->header()->setSectionResizeMode(KeyColumn, QHeaderView::ResizeToContents);
    TvKeys->header()->setStretchLastSection(true);
    TvKeys->setMinimumSize(560, 360);
    // It opens as large as its lines ask, as far as the main window's area allows.
    TvKeys->resizeColumnToContents(WhatColumn);
    TvKeys->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TvKeys, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmClose);
    layout->addLayout(buttons);
    connect(CmClose, &QPushButton::clicked, this, &frmKeyboard::closeScreen);
    setFocusProxy(TvKeys);
}

QStringList frmKeyboard::headings() const
{
    QStringList titles;
    // The top-level items are the headings; their text sits in the key column because they span
    // both columns.
    for (int i = 0; i < TvKeys->topLevelItemCount(); ++i)
        titles << TvKeys->topLevelItem(i)->text(KeyColumn);
    return titles;
}

QStringList frmKeyboard::keysUnder(const QString& heading) const
{
    QStringList lines;
    for (int i = 0; i < TvKeys->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = TvKeys->topLevelItem(i);
        // If several headings share this title, the lines under all of them are collected, in tree
        // order.
        if (top->text(KeyColumn) != heading)
            continue;
        for (int k = 0; k < top->childCount(); ++k)
            lines << top->child(k)->text(KeyColumn) + QLatin1Char('\t') + top->child(k)->text(WhatColumn);
    }
    return lines;
}

// Returns the build's version macro as a string.
QString frmAbout::programVersion() { return QStringLiteral(CORVINA_VERSION); }

frmAbout::frmAbout()
{
    setWindowTitle(QStringLiteral("About Corvina"));
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        // The values can be selected with the mouse and copied.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    auto* title = makeTitle(this, QStringLiteral("Corvina"));
    auto* purpose = new QLabel(QStringLiteral("The telephones the organisation pays for: numbers, bills and statements."), this);
    purpose->setWordWrap(true);
    LbVersion = label("LbVersion");
    LbServer = label("LbServer");
    LbServerVersion = label("LbServerVersion");
    LbSettings = label("LbSettings");
    LbSettings->setWordWrap(true);
    CmClose = makeButton(this, "CmClose", QStringLiteral("Close"));

    const auto& s = session();
    LbVersion->setText(programVersion());
    LbServer->setText(s.serverAddress + QStringLiteral(", port ") + QString::number(settings::serverPort()));
    // The server says its own version, at the moment the window opens.
    Recordset rs = db().query(QStringLiteral("SELECT VERSION()"));
    // If the query returns no row, the label is left empty.
    LbServerVersion->setText(rs.eof() ? QString() : rs.text(0));
    LbSettings->setText(settings::filePath());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(purpose);
    auto* facts = new QGridLayout;
    const std::pair<const char*, QLabel*> rows[] = {{"Version", LbVersion},
                                                    {"Database server", LbServer},
                                                    {"Server version", LbServerVersion},
                                                    {"Settings file", LbSettings}};
    int row = 0;
    for (const auto& [caption, value] : rows) {
        // AlignTop keeps each caption level with the first line of its value when the settings
        // path wraps.
        facts->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0, Qt::AlignTop);
        facts->addWidget(value, row, 1);
        ++row;
    }
    facts->setColumnStretch(1, 1);
    layout->addLayout(facts);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmClose);
    layout->addLayout(buttons);
    connect(CmClose, &QPushButton::clicked, this, &frmAbout::closeScreen);
    setMinimumWidth(460);
    setFocusProxy(CmClose);
}
