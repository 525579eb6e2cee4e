/*
 * Builds a context menu whose items either insert a tag template through the engine or pass their
 * object name to a callback of the frame. The constructor fills the menu once, in display order,
 * through three small helpers. Object names identify items independently of their captions. Help
 * alone goes straight to the host.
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

    add_insert("ParaBreak", QStringLiteral("Paragraph Break"), QStringLiteral("<P>"));
    add_insert("LineBreak", QStringLiteral("Line Break"), QStringLiteral("<Br>"));
    add_insert("Bold", QStringLiteral("Bold"), QStringLiteral("<B>|</B>"));
    add_insert("Italic", QStringLiteral("Italic"), QStringLiteral("<I>|</I>"));
    add_insert("Underline", QStringLiteral("Underline"), QStringLiteral("<U>|</U>"));
    add_insert("Center", QStringLiteral("Center"), QStringLiteral("<Center>|</Center>"));
    // The bar sits inside the attribute, so the selection lands between "80" and "%": the head is
    // "<Hr Width=80" and the tail "% Align=Center>".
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
    add_command("TableRow", QStringLiteral("Table Row"));
    // Qt reads a single "&" as a mnemonic marker; the doubled one shows as one ampersand.
    add_command("InsDateTime", QStringLiteral("Date && Time"));
    add_separator("bk2");
    add_command("Save", QStringLiteral("Save"));
    add_command("SaveAs", QStringLiteral("Save As"));
    add_command("Close", QStringLiteral("Close"));
    add_separator("bk3");
    QAction* help = addAction(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help"));
    connect(help, &QAction::triggered, this, [this] { host_.help_launch(kHelpTopic); });
}

// Hides QMenu::popup, which returns at once; exec runs its own event loop until the menu closes.
void FloatMenu::popup(QPoint global_pos) {
    exec(global_pos);
}

void FloatMenu::add_insert(const char* name, const QString& caption, const QString& tag) {
    QAction* a = addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // The tag is captured by value because the caller's temporary string is gone before the item
    // can fire.
    connect(a, &QAction::triggered, this, [this, tag] { engine_.process_tag(tag); });
}

void FloatMenu::add_command(const char* id, const QString& caption) {
    QAction* a = addAction(caption);
    const QString name = QString::fromLatin1(id);
    a->setObjectName(name);
    // Read at trigger time, so the frame may set it after the menu is built.
    connect(a, &QAction::triggered, this, [this, name] {
        // Calling an empty std::function would throw, so an unset callback is tested first.
        if (run_command)
            run_command(name);
    });
}

void FloatMenu::add_separator(const char* name) {
    QAction* a = addSeparator();
    a->setObjectName(QString::fromLatin1(name));
}

}  // namespace kalvane
