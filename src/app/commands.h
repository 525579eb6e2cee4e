#pragma once
// The frame's commands, one row each, by id: caption, shortcut, toolbar button, "!" name, the
// rule that enables it and what it runs. The menus, the toolbar and the right-click menu refer
// to these ids; adding a command is one row in commands.cpp.

#include <QString>
#include <span>

namespace kalvane {

class Main;

// When a command's menu item and toolbar button are enabled.
enum class Enabled {
    Always,
    WithDocument,
    CanUndo,  // a document with an undo step, undo switched on
    CanRedo,
};

// What the rules look at.
struct CommandState {
    bool document = false;
    bool can_undo = false;
    bool can_redo = false;
};

struct Command {
    const char* id;       // the menu item's object name
    const char* caption;  // the menu item's text (its accessible name); "&" marks the access key
    const char* shortcut;
    Enabled enabled;
    void (*run)(Main&);        // nullptr for a submenu, which only carries the rule
    const char* button = "";   // toolbar button's text and the description a click is found by
    const char* tooltip = "";  // toolbar button's tool tip
    const char* icon = "";     // toolbar icon, :/icons/NAME.svg
    const char* bang = "";     // "!" name under which palettes and custom commands run it
    bool checkable = false;
};

// Every command in one table.
std::span<const Command> commands();
// The row of id, or nullptr.
const Command* find_command(const QString& id);
// The row whose toolbar button shows description, or nullptr.
const Command* find_button_command(const QString& description);
bool command_enabled(const Command& c, const CommandState& s);

// The toolbar's buttons in order, by command id. Positions 1, 2, 7 and 8 are addressed by
// number (New, Open, Undo, Redo).
std::span<const char* const> toolbar_commands();

}  // namespace kalvane
