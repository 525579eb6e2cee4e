/*
 * Fills the frame's menu bar and toolbar from the command table, adding by hand the entries that
 * have no command of their own: recent files, browser slots and tag palettes. Menus, menu items
 * and the File separator for recent files are registered in the frame's action map under their
 * object names, while toolbar buttons go into a separate ordered list. Clicks lead back into Main
 * or its subsystems through lambdas. The frame's toolbar must exist before the build starts,
 * because buttons are added to it directly.
 */
#include "app/menus.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <initializer_list>

#include "app/commands.h"
#include "app/main_window.h"
#include "tags/palette_tables.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tools/site_tools.h"

namespace kalvane {

void MenuBuilder::build() {
    build_menus();
    build_toolbar();
}

void MenuBuilder::build_menus() {
    Main& m = main_;
    QMenuBar* bar = m.menuBar();

    // A null parent puts the menu on the menu bar. The map receives the menu's own action, so
    // enabling or disabling that entry affects the whole submenu. Names are case-sensitive keys
    // ("file" but "Edit"), and a repeated name would replace the earlier entry.
    auto add_menu = [&](QMenu* parent_menu, const char* name, const char* caption) {
        QMenu* menu = parent_menu ? parent_menu->addMenu(QString::fromUtf8(caption))
                                  : bar->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        m.actions_[QString::fromLatin1(name)] = menu->menuAction();
        return menu;
    };
    // A submenu that is a command takes its caption and its rule from the table.
    auto add_submenu = [&](QMenu* parent_menu, const char* id) {
        // The id must be in the command table, since the result is used without a test; the same
        // holds in add_items and build_toolbar.
        const Command* c = find_command(QString::fromLatin1(id));
        QMenu* menu = add_menu(parent_menu, id, c->caption);
        // The rule is evaluated against a default CommandState, which gives the state before any
        // document is known.
        menu->menuAction()->setEnabled(command_enabled(*c, CommandState{}));
        return menu;
    };
    // Items by command id; "-" for a separator.
    auto add_items = [&](QMenu* menu, std::initializer_list<const char*> ids) {
        for (const char* id : ids) {
            if (QLatin1String(id) == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            const Command* c = find_command(QString::fromLatin1(id));
            QAction* a = menu->addAction(QString::fromUtf8(c->caption));
            a->setObjectName(QString::fromLatin1(c->id));
            // An empty shortcut string means the command has none.
            if (*c->shortcut) {
                a->setShortcut(QKeySequence(QString::fromLatin1(c->shortcut)));
            }
            a->setCheckable(c->checkable);
            a->setEnabled(command_enabled(*c, CommandState{}));
            // A command without a run function still gets its item, but nothing is connected to it
            // here.
            if (c->run) {
                QObject::connect(a, &QAction::triggered, &m, [&m, run = c->run] { run(m); });
            }
            m.actions_[a->objectName()] = a;
        }
    };

    QMenu* file = add_menu(nullptr, "file", "&File");
    // Entries appear in the order they are added, so the list is split around the two submenus:
    // this trailing separator comes just above Import.
    add_items(file, {"New", "NewHTML", "Openf", "Save", "SaveAs", "SaveAll", "Close", "-",
                     "PrintDoc", "-"});
    QMenu* import = add_submenu(file, "Import");
    add_items(import, {"ImportTable", "ImportText", "ImportOutline"});
    // Built with add_menu, so its caption is given here and no command rule is applied to it.
    QMenu* custom = add_menu(file, "Export", "C&ustom Commands");
    add_items(custom, {"ExportDef", "ImportDef", "DefComs"});
    add_items(file, {"LowerCaseNames", "-", "Exit"});
    // Hidden together with the nine slots below, so the menu ends at Exit until they are shown.
    QAction* div = file->addSeparator();
    div->setObjectName(QStringLiteral("filediv(0)"));
    div->setVisible(false);
    m.actions_[div->objectName()] = div;
    for (int i = 0; i < 9; ++i) {
        QAction* a = file->addAction(QString());
        a->setObjectName(QStringLiteral("filelist(%1)").arg(i));
        a->setVisible(false);
        // The path is read at click time, so a slot can be given another file without a new
        // connection.
        QObject::connect(a, &QAction::triggered, &m, [&m, a] {
            // The caption shows the full path; an "&" in it was doubled for display.
            m.open_document(a->property("path").toString());
        });
        m.actions_[a->objectName()] = a;
    }

    QMenu* edit = add_menu(nullptr, "Edit", "&Edit");
    add_items(edit, {"Undo", "Redo", "-", "Cut", "Copy", "Paste", "SelectAll", "-", "Find",
                     "Replace", "-", "OpenDragDrop"});

    QMenu* setup = add_menu(nullptr, "Setup", "&Setup");
    add_items(setup, {"Font", "Set_Undo", "NewDocAtStartup"});
    QMenu* id_browser = add_menu(setup, "id_browser", "&Identify Browser");
    // Captions count from 1 and names and slots from 0: i = 0 gives "Browser 1",
    // "Setup_Browser(0)" and setup_browser(0). The index is captured by value because the lambda
    // runs long after the loop ends.
    for (int i = 0; i < 6; ++i) {
        QAction* a = id_browser->addAction(QStringLiteral("Browser &%1").arg(i + 1));
        a->setObjectName(QStringLiteral("Setup_Browser(%1)").arg(i));
        QObject::connect(a, &QAction::triggered, &m, [&m, i] {
            m.site_tools().setup_browser(i);
            m.test_refocus();
        });
        m.actions_[a->objectName()] = a;
    }
    add_items(setup, {"SyntaxColor"});

    // The first "&" marks T as the access key; the doubled one displays a single "&".
    QMenu* tags = add_menu(nullptr, "tags_tools(0)", "&Tags && Tools");
    for (int i = 0; i < 7; ++i) {
        QAction* a = tags->addAction(QString::fromUtf8(kTagsMenu[i].caption));
        a->setObjectName(QStringLiteral("tags(%1)").arg(i));
        // The palette number comes from the table, not from the menu position, so the two may
        // differ.
        const int palette = kTagsMenu[i].palette;
        QObject::connect(a, &QAction::triggered, &m,
                         [&m, palette] { m.palettes().show_palette(palette); });
        m.actions_[a->objectName()] = a;
    }
    tags->addSeparator();
    add_items(tags, {"InsDate", "InsTime", "InsDateTime", "-"});
    QMenu* crossref = add_submenu(tags, "CrossRef");
    add_items(crossref, {"CrossRefA", "CrossRefU"});
    add_items(tags, {"CheckPage"});

    QMenu* preview = add_menu(nullptr, "Preview", "&Preview");
    add_items(preview, {"LaunchBrowser", "-"});
    QMenu* sel = add_submenu(preview, "SeLLaunch");
    for (int i = 0; i < 6; ++i) {
        QAction* a = sel->addAction(QStringLiteral("Browser &%1").arg(i + 1));
        a->setObjectName(QStringLiteral("Sel_browser(%1)").arg(i));
        // Qt toggles the check mark before triggered is emitted, and the six items are not put in
        // an exclusive group here.
        a->setCheckable(true);
        QObject::connect(a, &QAction::triggered, &m, [&m, i] { m.select_browser(i); });
        m.actions_[a->objectName()] = a;
    }

    QMenu* window = add_menu(nullptr, "Window", "&Window");
    add_items(window, {"Cascade", "TileHoriz", "TileVertically", "Iconize"});
    m.window_menu_ = window;
    // Rebuilt each time the menu is about to open, so the window list is refreshed just before it
    // is seen.
    QObject::connect(window, &QMenu::aboutToShow, &m, [&m] { m.rebuild_window_menu(); });

    QMenu* help = add_menu(nullptr, "Help", "&Help");
    add_items(help, {"HelpTopics", "-", "About"});
}

void MenuBuilder::build_toolbar() {
    Main& m = main_;
    for (const char* id : toolbar_commands()) {
        const Command* c = find_command(QString::fromLatin1(id));
        const QString description = QString::fromLatin1(c->button);
        QAction* a = m.toolbar_->addAction(
            QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(c->icon))), description);
        a->setObjectName(QStringLiteral("Toolbar1_") + description);
        a->setToolTip(QString::fromLatin1(c->tooltip));
        a->setProperty("Description", description);
        a->setProperty("command", QString::fromLatin1(c->id));
        a->setEnabled(command_enabled(*c, CommandState{}));
        // The button passes its description to toolbar_click instead of calling the command's run
        // function, so that text must match what toolbar_click looks for.
        QObject::connect(a, &QAction::triggered, &m,
                         [&m, description] { m.toolbar_click(description); });
        // Order matters: buttons are stored from index 0, while Main::toolbar_button takes
        // positions from 1.
        m.toolbar_buttons_.push_back(a);
    }
}

}  // namespace kalvane
