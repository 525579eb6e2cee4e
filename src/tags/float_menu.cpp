/*
 * Builds a context menu whose items either insert a tag template or run a command. Tag items hand
 * their string to the engine, Help goes straight to the host, and the remaining commands go
 * through public callbacks that the owner of the menu fills in. All items are created once in the
 * constructor, and popup() then runs the menu modally at a screen position.
 */
#include "tags/float_menu.h"

#include <QAction>

#include "tags/tag_engine.h"
#include "tags/tag_host.h"

namespace kalvane {

FloatMenu::FloatMenu(TagEngine& engine, TagHost& host, QWidget* parent)
    : QMenu(parent), engine_(engine), host_(host) {
    setObjectName(QStringLiteral("Menu"));
    setTitle(QStringLiteral("Floating Menu"));
    setProperty("HelpContextID", kHelpTopic);

    // In the templates "|" marks where the cursor or selection goes, so Bold leaves it between <B>
    // and </B>. A backtick stands for a line feed.
    add_insert("ParaBreak", QStringLiteral("Paragraph Break"), QStringLiteral("<P>"));
    add_insert("LineBreak", QStringLiteral("Line Break"), QStringLiteral("<Br>"));
    add_insert("Bold", QStringLiteral("Bold"), QStringLiteral("<B>|</B>"));
    add_insert("Italic", QStringLiteral("Italic"), QStringLiteral("<I>|</I>"));
    add_insert("Underline", QStringLiteral("Underline"), QStringLiteral("<U>|</U>"));
    add_insert("Center", QStringLiteral("Center"), QStringLiteral("<Center>|</Center>"));
    add_insert("HorizRule", QStringLiteral("Horizontal Rule"),
               QStringLiteral("<Hr Width=80|% Align=Center>"));
    add_insert("Comment", QStringLiteral("Comment"), QStringLiteral("<!--Comment|-->"));
    add_separator("bk");
    add_insert("OrderList", QStringLiteral("Ordered List"),
               QStringLiteral("<Ol>`<Li>|`<Li>`<Li>`<Li>`</Ol>`"));
    add_insert("UnorderList", QStringLiteral("Unordered List"),
               QStringLiteral("<Ul>`<Li>|`<Li>`<Li>`<Li>`</Ul>`"));
    add_insert("ListItem", QStringLiteral("List Item"), QStringLiteral("<Li>"));
    add_insert("SelectOption", QStringLiteral("Select Option"), QStringLiteral("<Option>"));
    add_call("TableRow", QStringLiteral("Table Row"), &on_table_row);
    // Qt reads a single ampersand in a caption as a shortcut mark; the doubled one shows as one
    // "&".
    add_call("InsDateTime", QStringLiteral("Date && Time"), &on_date_time);
    add_separator("bk2");
    add_call("Save", QStringLiteral("Save"), &on_save);
    add_call("SaveAs", QStringLiteral("Save As"), &on_save_as);
    add_call("Close", QStringLiteral("Close"), &on_close);
    add_separator("bk3");
    QAction* help = addAction(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help"));
    // Help needs no callback because host_ is a reference and so is present for the menu's whole
    // life.
    connect(help, &QAction::triggered, this, [this] { host_.help_launch(kHelpTopic); });
}

// Hides QMenu::popup, which returns at once. exec() blocks in its own event loop, so a chosen
// item's handler has run by the time this returns.
void FloatMenu::popup(QPoint global_pos) {
    exec(global_pos);
}

void FloatMenu::add_insert(const char* name, const QString& caption, const QString& tag) {
    QAction* a = addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // The tag is captured by value, since the caller's string is a temporary that is gone before
    // the item is triggered.
    connect(a, &QAction::triggered, this, [this, tag] { engine_.process_tag(tag); });
}

// slot points at one of this menu's own std::function members, so it stays valid as long as the
// connection does.
void FloatMenu::add_call(const char* name, const QString& caption, std::function<void()>* slot) {
    QAction* a = addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // Read the callback at trigger time, so the host may set it after the menu is built.
    connect(a, &QAction::triggered, this, [slot] {
        if (*slot)
            (*slot)();
    });
}

void FloatMenu::add_separator(const char* name) {
    QAction* a = addSeparator();
    a->setObjectName(QString::fromLatin1(name));
}

}  // namespace kalvane
