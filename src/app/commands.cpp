/*
 * Holds the table that ties each command id to its texts, its enabling rule and the procedure it
 * runs, with the lookups over it. Callers find a row by id or by button text and call its run with
 * the frame; command_enabled judges a row's rule against a state the caller has gathered. The
 * table is built once and never changes, so rows can be passed about as plain pointers. The
 * toolbar's order is a separate list of ids that refer back to the table.
 */
#include "app/commands.h"

#include <QMdiArea>
#include <algorithm>
#include <vector>

#include "app/main_window.h"
#include "builders/builders.h"
#include "convert/converter.h"
#include "documents/editing.h"
#include "documents/files.h"
#include "tags/palettes.h"
#include "tags/tab_dialog.h"
#include "tags/tag_engine.h"
#include "tools/page_check_window.h"
#include "tools/site_tools.h"

namespace kalvane {

// A friend of Main, so that the rows may run the frame's own procedures.
class CommandTable {
  public:
    // Gives out the one table by reference; it lives to the end of the program, so pointers and
    // spans into it stay valid.
    static const std::vector<Command>& rows();
};

namespace {

using E = Enabled;

}  // namespace

// Built on the first call. The initialisers are positional: a row that ends early takes the
// defaults of Command for the rest, and a row that needs a later field, such as the "!" name or
// checkable, must fill the ones before it with "". The lambdas capture nothing, which lets them
// convert to the plain function pointer in run; the frame reaches them only as the argument. A
// nullptr there marks a submenu, so callers test run before calling it.
const std::vector<Command>& CommandTable::rows() {
    // clang-format off
    static const std::vector<Command> table = {
        // File
        {"New", "&New Blank Document", "Ctrl+N", E::Always, [](Main& m) { m.new_document(true); },
         "New", "New Blank Document", "new"},
        {"NewHTML", "New &HTML Document", "", E::Always, [](Main& m) {
             // The document comes first, so that the dialog opens with a new document already in
             // the frame.
             m.new_document(true);
             m.builders().show_create_dialog();
         }},
        {"Openf", "&Open", "Ctrl+O", E::Always, [](Main& m) { m.open_document(QString()); },
         "Open", "Open Existing Document", "open"},
        {"Save", "&Save", "Ctrl+S", E::WithDocument, [](Main& m) { m.do_save(); },
         "Save", "Save Document", "save"},
        {"SaveAs", "Save &As", "", E::WithDocument, [](Main& m) { m.do_saveas(false); }},
        {"SaveAll", "Save A&ll Changed Files", "", E::WithDocument,
         [](Main& m) { m.files().save_all(); }},
        {"Close", "&Close", "", E::Always, [](Main& m) { m.do_close(); }},
        {"PrintDoc", "&Print", "Ctrl+P", E::WithDocument, [](Main& m) { m.do_print(); },
         "Print", "Print Document", "print"},
        {"Import", "&Import", "", E::WithDocument, nullptr},
        {"ImportTable", "&Table", "", E::WithDocument, [](Main& m) {
             // The three import rows share import_rtf; only the dialog title and the last argument
             // tell them apart.
             m.convert().import_rtf(QStringLiteral("Import RTF Formatted Table File"), kToTable);
         }},
        {"ImportText", "T&ext", "", E::WithDocument, [](Main& m) {
             m.convert().import_rtf(QStringLiteral("Import RTF Formatted Text File"), kToText);
         }},
        {"ImportOutline", "&Outline", "", E::WithDocument, [](Main& m) {
             m.convert().import_rtf(QStringLiteral("Import RTF Formatted Outline"), kToOutline);
         }},
        {"ExportDef", "&Export", "", E::Always, [](Main& m) { m.palettes().export_defs(); }},
        {"ImportDef", "&Import", "", E::Always, [](Main& m) { m.palettes().import_defs(); }},
        {"DefComs", "&Define", "", E::Always, [](Main& m) { m.palettes().show_tab_dialog(); }},
        {"LowerCaseNames", "&Filenames to LowerCase", "", E::WithDocument,
         [](Main& m) { m.site_tools().lower_case_names(); }},
        {"Exit", "E&xit", "", E::Always, [](Main& m) { m.close(); }},
        // Edit
        {"Undo", "&Undo", "Ctrl+Z", E::CanUndo, [](Main& m) { m.editing().do_undo(); },
         "Undo", "Undo most recent command", "undo"},
        {"Redo", "&Repeat", "Ctrl+Y", E::CanRedo, [](Main& m) { m.editing().do_redo(); },
         "Redo", "Undo most recent Undo", "redo"},
        {"Cut", "Cu&t", "Ctrl+X", E::WithDocument, [](Main& m) { m.editing().do_cut(); },
         "Cut", "Cut Selection to Clipboard", "cut"},
        {"Copy", "&Copy", "Ctrl+C", E::WithDocument, [](Main& m) { m.editing().do_copy(); },
         "Copy", "Copy Selection to Clipboard", "copy"},
        {"Paste", "&Paste", "", E::WithDocument, [](Main& m) { m.editing().do_paste(); },
         "Paste", "Paste from Clipboard", "paste"},
        {"SelectAll", "&Select All", "Ctrl+A", E::WithDocument,
         [](Main& m) { m.editing().do_select_all(); }},
        {"Find", "&Find", "Ctrl+F", E::WithDocument, [](Main& m) { m.do_find(false); },
         "Find", "Find Text in Document", "find"},
        {"Replace", "R&eplace", "Ctrl+H", E::WithDocument, [](Main& m) { m.do_find(true); },
         "Replace", "Replace Text in Document", "replace"},
        {"OpenDragDrop", "&Open Drag && Drop Mailbox", "Ctrl+D", E::Always,
         [](Main& m) { m.convert().open_post_office(); }, "", "", "", "!DragDrop"},
        // Setup
        {"Font", "&Default Font", "", E::Always, [](Main& m) { m.choose_font(); }},
        {"Set_Undo", "&Activate Undo Feature", "", E::Always, [](Main& m) { m.set_undo_clicked(); },
         "", "", "", "", true},
        {"NewDocAtStartup", "&New Doc at Startup", "", E::Always,
         [](Main& m) { m.new_doc_at_startup_clicked(); }, "", "", "", "", true},
        {"SyntaxColor", "Syntax &Coloring", "", E::Always,
         [](Main& m) { m.syntax_coloring_clicked(); }, "", "", "", "", true},
        // Tags & Tools
        {"InsDate", "Insert &Date", "", E::WithDocument, [](Main& m) { m.editing().insert_date(); }},
        {"InsTime", "Insert T&ime", "", E::WithDocument, [](Main& m) { m.editing().insert_time(); }},
        {"InsDateTime", "I&nsert Date && Time", "", E::WithDocument,
         [](Main& m) { m.editing().InsertDateTime(); }},
        {"CrossRef", "C&ross-Reference", "", E::WithDocument, nullptr},
        {"CrossRefA", "&All", "", E::WithDocument,
         [](Main& m) { m.site_tools().cross_reference(false); }},
        {"CrossRefU", "&Unused", "", E::WithDocument,
         [](Main& m) { m.site_tools().cross_reference(true); }},
        {"CheckPage", "Check &Page", "Ctrl+Shift+K", E::WithDocument,
         [](Main& m) { m.page_check().run(); }},
        // Preview
        {"LaunchBrowser", "&Launch Selected Browser", "", E::WithDocument,
         [](Main& m) { m.site_tools().launch_browser(); }, "Preview", "Preview with Browser",
         "preview"},
        {"SeLLaunch", "&Select && Launch Browser", "", E::WithDocument, nullptr},
        // Window
        {"Cascade", "&Cascade", "", E::WithDocument, [](Main& m) { m.mdi()->cascadeSubWindows(); }},
        {"TileHoriz", "Tile &Horizontally", "", E::WithDocument, [](Main& m) { m.tile(false); }},
        {"TileVertically", "Tile &Vertically", "", E::WithDocument, [](Main& m) { m.tile(true); }},
        {"Iconize", "&Arrange Icons", "", E::WithDocument, [](Main& m) { m.arrange_icons(); }},
        // Help
        {"HelpTopics", "&Help Topics", "", E::Always, [](Main& m) { m.Help_launch(-1); }},
        {"About", "&About Kalvane", "", E::Always, [](Main& m) { m.show_about(); }},
        // Toolbar and right-click menu only
        {"Bold", "Bold", "", E::WithDocument, [](Main& m) { m.tags().do_bold(); },
         "Bold", "Set Selection to Bold", "bold"},
        {"Italic", "Italic", "", E::WithDocument, [](Main& m) { m.tags().do_italic(); },
         "Italic", "Set Selection to Italic", "italic"},
        {"Underline", "Underline", "", E::WithDocument, [](Main& m) { m.tags().do_underline(); },
         "Underline", "Set Selection to Underline", "underline"},
        {"Center", "Center", "", E::WithDocument, [](Main& m) { m.tags().do_center(); },
         "Center", "Center Selection", "center"},
        {"TableRow", "Table Row", "", E::WithDocument, [](Main& m) { m.do_newrow(); }},
    };
    // clang-format on
    return table;
}

// A view of the static table, not a copy, so it costs nothing to ask for it again.
std::span<const Command> commands() {
    return CommandTable::rows();
}

// Scans from the top and takes the first match, so a second row with the same id would never be
// found. The comparison minds case: "SeLLaunch" is found, "SelLaunch" is not. Callers must expect
// nullptr, since the frame also has actions outside this table, such as "filelist(0)".
const Command* find_command(const QString& id) {
    const auto rows = commands();
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const Command& c) { return QLatin1String(c.id) == id; });
    return it == rows.end() ? nullptr : &*it;
}

const Command* find_button_command(const QString& description) {
    // Rows without a button have an empty text here, so an empty description would match the first
    // of them, NewHTML, and run it.
    if (description.isEmpty()) {
        return nullptr;
    }
    const auto rows = commands();
    // Compares the button's text, which may differ from the id: "Open" finds the row Openf and
    // "Preview" finds LaunchBrowser.
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const Command& c) {
        return QLatin1String(c.button) == description;
    });
    return it == rows.end() ? nullptr : &*it;
}

// Looks at nothing but its arguments. CanUndo and CanRedo take the caller's flags as they are and
// don't ask for a document, so the caller must have settled that already.
bool command_enabled(const Command& c, const CommandState& s) {
    switch (c.enabled) {
        case Enabled::Always:
            return true;
        case Enabled::WithDocument:
            return s.document;
        case Enabled::CanUndo:
            return s.can_undo;
        case Enabled::CanRedo:
            return s.can_redo;
    }
    // Reached only by a value outside the enumeration. The switch has no default label, so a
    // compiler can warn when a new rule is added without a case.
    return false;
}

// Lists ids, not button texts, and each needs a row with a button text, or a click could not be
// traced back to it. Undo and Redo stand seventh and eighth; a new id put before them would shift
// the positions that other code counts on, so additions belong after Redo.
std::span<const char* const> toolbar_commands() {
    static const char* const order[] = {
        "New", "Openf", "Save",  "PrintDoc", "Find",   "Replace",   "Undo",   "Redo",
        "Cut", "Copy",  "Paste", "Bold",     "Italic", "Underline", "Center", "LaunchBrowser",
    };
    // The array is static, so the span stays valid after the return.
    return order;
}

}  // namespace kalvane
