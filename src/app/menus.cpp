#include "app/menus.h"

#include <QAction>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "builders/builders.h"
#include "documents/editing.h"
#include "documents/files.h"
#include "tags/palette_tables.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tools/page_check_window.h"
#include "tools/site_tools.h"

namespace kalvane {

namespace {

struct Item {
    const char* name;     // object name; "-" for a separator
    const char* caption;  // "&" marks the access key
    const char* shortcut;
    bool enabled;
    std::function<void()> run;
};

struct ToolButton {
    const char* description;
    const char* tooltip;
    const char* icon;
};

const ToolButton kToolbar[] = {
    {"New", "New Blank Document", "new"},
    {"Open", "Open Existing Document", "open"},
    {"Save", "Save Document", "save"},
    {"Print", "Print Document", "print"},
    {"Find", "Find Text in Document", "find"},
    {"Replace", "Replace Text in Document", "replace"},
    {"Undo", "Undo most recent command", "undo"},
    {"Redo", "Undo most recent Undo", "redo"},
    {"Cut", "Cut Selection to Clipboard", "cut"},
    {"Copy", "Copy Selection to Clipboard", "copy"},
    {"Paste", "Paste from Clipboard", "paste"},
    {"Bold", "Set Selection to Bold", "bold"},
    {"Italic", "Set Selection to Italic", "italic"},
    {"Underline", "Set Selection to Underline", "underline"},
    {"Center", "Center Selection", "center"},
    {"Preview", "Preview with Browser", "preview"},
};

}  // namespace

void MenuBuilder::build() {
    build_menus();
    build_toolbar();
}

void MenuBuilder::build_menus() {
    Main& m = main_;
    QMenuBar* bar = m.menuBar();

    auto add_menu = [&](QMenu* parent_menu, const char* name, const char* caption) {
        QMenu* menu = parent_menu ? parent_menu->addMenu(QString::fromUtf8(caption))
                                  : bar->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        m.actions_[QString::fromLatin1(name)] = menu->menuAction();
        return menu;
    };
    auto add_items = [&](QMenu* menu, const std::vector<Item>& items) {
        for (const Item& it : items) {
            if (QLatin1String(it.name) == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromUtf8(it.caption));
            a->setObjectName(QString::fromLatin1(it.name));
            if (it.shortcut && *it.shortcut) {
                a->setShortcut(QKeySequence(QString::fromLatin1(it.shortcut)));
            }
            a->setEnabled(it.enabled);
            if (it.run) {
                QObject::connect(a, &QAction::triggered, &m, it.run);
            }
            m.actions_[a->objectName()] = a;
        }
    };
    // Separators run nothing; the RTF imports and the Post Office are connected by
    // install_conversions (main_convert.cpp), once the converter exists.
    const std::function<void()> later;

    QMenu* file = add_menu(nullptr, "file", "&File");
    add_items(file,
              {
                  {"New", "&New Blank Document", "Ctrl+N", true, [&m] { m.new_document(true); }},
                  {"NewHTML", "New &HTML Document", "", true,
                   [&m] {
                       m.new_document(true);
                       m.builders().show_create_dialog();
                   }},
                  {"Openf", "&Open", "Ctrl+O", true, [&m] { m.open_document(QString()); }},
                  {"Save", "&Save", "Ctrl+S", false, [&m] { m.do_save(); }},
                  {"SaveAs", "Save &As", "", false, [&m] { m.do_saveas(false); }},
                  {"SaveAll", "Save A&ll Changed Files", "", false, [&m] { m.files().save_all(); }},
                  {"Close", "&Close", "", true, [&m] { m.do_close(); }},
                  {"-", "", "", true, later},
                  {"PrintDoc", "&Print", "Ctrl+P", false, [&m] { m.do_print(); }},
                  {"-", "", "", true, later},
              });
    QMenu* import = add_menu(file, "Import", "&Import");
    m.actions_[QStringLiteral("Import")]->setEnabled(false);
    add_items(import, {{"ImportTable", "&Table", "", false, later},
                       {"ImportText", "T&ext", "", false, later},
                       {"ImportOutline", "&Outline", "", false, later}});
    QMenu* custom = add_menu(file, "Export", "C&ustom Commands");
    add_items(custom, {{"ExportDef", "&Export", "", true, [&m] { m.palettes().export_defs(); }},
                       {"ImportDef", "&Import", "", true, [&m] { m.palettes().import_defs(); }},
                       {"DefComs", "&Define", "", true, [&m] { m.palettes().show_tab_dialog(); }}});
    add_items(file, {{"LowerCaseNames", "&Filenames to LowerCase", "", false,
                      [&m] { m.site_tools().lower_case_names(); }},
                     {"-", "", "", true, later},
                     {"Exit", "E&xit", "", true, [&m] { m.close(); }}});
    QAction* div = file->addSeparator();
    div->setObjectName(QStringLiteral("filediv(0)"));
    div->setVisible(false);
    m.actions_[div->objectName()] = div;
    for (int i = 0; i < 9; ++i) {
        QAction* a = file->addAction(QString());
        a->setObjectName(QStringLiteral("filelist(%1)").arg(i));
        a->setVisible(false);
        QObject::connect(a, &QAction::triggered, &m, [&m, a] {
            // The caption shows the full path; an "&" in it was doubled for display.
            m.open_document(a->property("path").toString());
        });
        m.actions_[a->objectName()] = a;
    }

    QMenu* edit = add_menu(nullptr, "Edit", "&Edit");
    add_items(edit, {
                        {"Undo", "&Undo", "Ctrl+Z", false, [&m] { m.editing().do_undo(); }},
                        {"Redo", "&Repeat", "Ctrl+Y", false, [&m] { m.editing().do_redo(); }},
                        {"-", "", "", true, later},
                        {"Cut", "Cu&t", "Ctrl+X", false, [&m] { m.editing().do_cut(); }},
                        {"Copy", "&Copy", "Ctrl+C", false, [&m] { m.editing().do_copy(); }},
                        {"Paste", "&Paste", "", false, [&m] { m.editing().do_paste(); }},
                        {"SelectAll", "&Select All", "Ctrl+A", false,
                         [&m] { m.editing().do_select_all(); }},
                        {"-", "", "", true, later},
                        {"Find", "&Find", "Ctrl+F", false, [&m] { m.do_find(false); }},
                        {"Replace", "R&eplace", "Ctrl+H", false, [&m] { m.do_find(true); }},
                        {"-", "", "", true, later},
                        {"OpenDragDrop", "&Open Drag && Drop Mailbox", "Ctrl+D", true, later},
                    });

    QMenu* setup = add_menu(nullptr, "Setup", "&Setup");
    add_items(setup,
              {{"Font", "&Default Font", "", true, [&m] { m.choose_font(); }},
               {"Set_Undo", "&Activate Undo Feature", "", true, [&m] { m.set_undo_clicked(); }},
               {"NewDocAtStartup", "&New Doc at Startup", "", true,
                [&m] { m.new_doc_at_startup_clicked(); }}});
    m.action(QStringLiteral("Set_Undo"))->setCheckable(true);
    m.action(QStringLiteral("NewDocAtStartup"))->setCheckable(true);
    QMenu* id_browser = add_menu(setup, "id_browser", "&Identify Browser");
    for (int i = 0; i < 6; ++i) {
        QAction* a = id_browser->addAction(QStringLiteral("Browser &%1").arg(i + 1));
        a->setObjectName(QStringLiteral("Setup_Browser(%1)").arg(i));
        QObject::connect(a, &QAction::triggered, &m, [&m, i] {
            m.site_tools().setup_browser(i);
            m.test_refocus();
        });
        m.actions_[a->objectName()] = a;
    }
    add_items(setup, {{"SyntaxColor", "Syntax &Coloring", "", true,
                       [&m] { m.syntax_coloring_clicked(); }}});
    m.action(QStringLiteral("SyntaxColor"))->setCheckable(true);

    QMenu* tags = add_menu(nullptr, "tags_tools(0)", "&Tags && Tools");
    for (int i = 0; i < 7; ++i) {
        QAction* a = tags->addAction(QString::fromUtf8(kTagsMenu[i].caption));
        a->setObjectName(QStringLiteral("tags(%1)").arg(i));
        const int palette = kTagsMenu[i].palette;
        QObject::connect(a, &QAction::triggered, &m,
                         [&m, palette] { m.palettes().show_palette(palette); });
        m.actions_[a->objectName()] = a;
    }
    tags->addSeparator();
    add_items(tags, {{"InsDate", "Insert &Date", "", false, [&m] { m.editing().insert_date(); }},
                     {"InsTime", "Insert T&ime", "", false, [&m] { m.editing().insert_time(); }},
                     {"InsDateTime", "I&nsert Date && Time", "", false,
                      [&m] { m.editing().InsertDateTime(); }},
                     {"-", "", "", true, later}});
    QMenu* crossref = add_menu(tags, "CrossRef", "C&ross-Reference");
    m.actions_[QStringLiteral("CrossRef")]->setEnabled(false);
    add_items(
        crossref,
        {{"CrossRefA", "&All", "", false, [&m] { m.site_tools().cross_reference(false); }},
         {"CrossRefU", "&Unused", "", false, [&m] { m.site_tools().cross_reference(true); }}});
    add_items(tags, {{"CheckPage", "Check &Page", "Ctrl+Shift+K", false,
                      [&m] { m.page_check().run(); }}});

    QMenu* preview = add_menu(nullptr, "Preview", "&Preview");
    add_items(preview, {{"LaunchBrowser", "&Launch Selected Browser", "", false,
                         [&m] { m.site_tools().launch_browser(); }},
                        {"-", "", "", true, later}});
    QMenu* sel = add_menu(preview, "SeLLaunch", "&Select && Launch Browser");
    m.actions_[QStringLiteral("SeLLaunch")]->setEnabled(false);
    for (int i = 0; i < 6; ++i) {
        QAction* a = sel->addAction(QStringLiteral("Browser &%1").arg(i + 1));
        a->setObjectName(QStringLiteral("Sel_browser(%1)").arg(i));
        a->setCheckable(true);
        QObject::connect(a, &QAction::triggered, &m, [&m, i] { m.select_browser(i); });
        m.actions_[a->objectName()] = a;
    }

    QMenu* window = add_menu(nullptr, "Window", "&Window");
    add_items(window, {{"Cascade", "&Cascade", "", false, [&m] { m.mdi()->cascadeSubWindows(); }},
                       {"TileHoriz", "Tile &Horizontally", "", false, [&m] { m.tile(false); }},
                       {"TileVertically", "Tile &Vertically", "", false, [&m] { m.tile(true); }},
                       {"Iconize", "&Arrange Icons", "", false, [&m] { m.arrange_icons(); }}});
    m.window_menu_ = window;
    QObject::connect(window, &QMenu::aboutToShow, &m, [&m] { m.rebuild_window_menu(); });

    QMenu* help = add_menu(nullptr, "Help", "&Help");
    add_items(help, {{"HelpTopics", "&Help Topics", "", true, [&m] { m.Help_launch(-1); }},
                     {"-", "", "", true, later},
                     {"About", "&About Kalvane", "", true, [&m] { m.show_about(); }}});
}

void MenuBuilder::build_toolbar() {
    Main& m = main_;
    int position = 0;
    for (const ToolButton& b : kToolbar) {
        ++position;
        const QString description = QString::fromLatin1(b.description);
        QAction* a = m.toolbar_->addAction(
            QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(b.icon))), description);
        a->setObjectName(QStringLiteral("Toolbar1_") + description);
        a->setToolTip(QString::fromLatin1(b.tooltip));
        a->setProperty("Description", description);
        a->setEnabled(position <= 2);
        QObject::connect(a, &QAction::triggered, &m,
                         [&m, description] { m.toolbar_click(description); });
        m.toolbar_buttons_.push_back(a);
    }
}

}  // namespace kalvane
