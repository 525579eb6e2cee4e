/*
 * Implements the modeless editor for the user's custom commands, showing one record at a time. The
 * text boxes are a working copy: setup_view() fills them from the host's record at the current
 * index and save_entry() writes them back, so a move has to save, step and reload in that order.
 * Changes reach the Custom palette through Palettes::define_tabs(). The palettes are hidden while
 * the editor is active, and every way of closing ends in closeEvent(), which announces the end and
 * schedules deletion.
 */
#include "tags/tab_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/desktop.h"
#include "tags/custom_commands.h"
#include "tags/palettes.h"
#include "tags/tag_host.h"

namespace kalvane {

Tab_dialog::Tab_dialog(TagHost& host, Palettes& palettes, QWidget* parent)
    : QDialog(parent), host_(host), palettes_(palettes) {
    setObjectName(QStringLiteral("Tab_dialog"));
    setWindowTitle(QStringLiteral("Custom Commands"));
    setProperty("HelpContextID", kHelpTopic);
    setModal(false);

    auto* values = new QGroupBox(QStringLiteral("Values"), this);
    index_ = new QLabel(values);
    index_->setObjectName(QStringLiteral("V_Index"));
    caption_ = new QLineEdit(values);
    caption_->setObjectName(QStringLiteral("V_caption"));
    command_ = new QLineEdit(values);
    command_->setObjectName(QStringLiteral("V_command"));
    tooltip_ = new QLineEdit(values);
    tooltip_->setObjectName(QStringLiteral("V_tooltip"));

    auto* grid = new QGridLayout(values);
    grid->addWidget(index_, 0, 0, 1, 2);
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Caption", caption_}, {"Command", command_}, {"Tool Tip Text", tooltip_}};
    // Row 0 holds the index label across both columns, so the boxes start at row 1 and the two
    // hint lines take the rows after them.
    int row = 1;
    for (const auto& [text, edit] : rows) {
        auto* label = new QLabel(QString::fromLatin1(text), values);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    grid->addWidget(
        new QLabel(QStringLiteral("Special Chars: ` (reverse asterisk) = Linefeed"), values), row++,
        0, 1, 2);
    grid->addWidget(
        new QLabel(QStringLiteral("| (vertical bar) = Cursor or selection position"), values),
        row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button("C_prev", QStringLiteral("Previous")));
    buttons->addWidget(button("C_next", QStringLiteral("Next")));
    buttons->addWidget(button("V_delete", QStringLiteral("Delete")));
    buttons->addWidget(button("DelAll", QStringLiteral("Delete All")));
    buttons->addWidget(button("LoadFile", QStringLiteral("Load File")));
    buttons->addWidget(button("Help", QStringLiteral("Help")));
    buttons->addWidget(button("C_close", QStringLiteral("Close")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(values);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    // The lookup works by the object names given in button(), and it works only because the
    // buttons are already children of the dialog. A renamed button would give a null pointer here.
    connect(findChild<QPushButton*>(QStringLiteral("C_prev")), &QPushButton::clicked, this,
            &Tab_dialog::on_prev);
    connect(findChild<QPushButton*>(QStringLiteral("C_next")), &QPushButton::clicked, this,
            &Tab_dialog::on_next);
    connect(findChild<QPushButton*>(QStringLiteral("V_delete")), &QPushButton::clicked, this,
            &Tab_dialog::on_delete);
    connect(findChild<QPushButton*>(QStringLiteral("DelAll")), &QPushButton::clicked, this,
            &Tab_dialog::on_delete_all);
    connect(findChild<QPushButton*>(QStringLiteral("LoadFile")), &QPushButton::clicked, this,
            &Tab_dialog::on_load_file);
    connect(findChild<QPushButton*>(QStringLiteral("Help")), &QPushButton::clicked, this,
            [this] { host_.help_launch(kHelpTopic); });
    connect(findChild<QPushButton*>(QStringLiteral("C_close")), &QPushButton::clicked, this,
            &Tab_dialog::on_close);
    // Comes last because it writes into the label and boxes created above.
    setup_view();
}

QPushButton* Tab_dialog::button(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Enter in a text box must not press a button behind the user's back.
    b->setAutoDefault(false);
    return b;
}

void Tab_dialog::setup() {
    setup_view();
}

// Overwrites whatever is in the boxes, so text to be kept must be saved first. The index is
// zero-based inside and one-based on screen: entry 0 shows as 1.
void Tab_dialog::setup_view() {
    const UserTab& rec = host_.usertabs()[current_entry_];
    // The number is written with a blank where a minus sign would go.
    index_->setText(QStringLiteral("Index  ") + QString::number(current_entry_ + 1));
    caption_->setText(rec.caption);
    command_->setText(rec.command);
    tooltip_->setText(rec.tooltip);
}

// Writes to the record at current_entry_, so it must run before that index changes. The Custom
// palette's tabs stay as they were until define_tabs() is called.
void Tab_dialog::save_entry() {
    UserTab& rec = host_.usertabs()[current_entry_];
    rec.caption = caption_->text();
    rec.command = command_->text();
    rec.tooltip = tooltip_->text();
}

// Steps by s but stays within 0 and kUserTabCount - 1 without wrapping. On the last entry a step
// of 1 fails the test, as kUserTabCount - 1 is above kUserTabCount - 2, and the index stays put.
void Tab_dialog::incr_test(int s) {
    if ((s < 0 && current_entry_ > 0) || (s > 0 && current_entry_ <= kUserTabCount - 2))
        current_entry_ = std::clamp(current_entry_ + s, 0, kUserTabCount - 1);
}

// On the first entry the index does not move, so the entry is simply saved and shown again.
void Tab_dialog::on_prev() {
    save_entry();
    incr_test(-1);
    setup_view();
}

void Tab_dialog::on_next() {
    save_entry();
    incr_test(1);
    setup_view();
}

void Tab_dialog::on_delete() {
    Message m;
    m.text = QStringLiteral("OK to delete this entry?");
    m.title = QStringLiteral("Delete Data");
    m.icon = Icon::Question;
    m.buttons = Buttons::YesNoCancel;
    // No, Cancel and any other answer than Yes leave the boxes alone.
    if (host_.desktop().message(m) != kYes)
        return;
    // The record itself changes when the entry is next saved.
    caption_->clear();
    command_->clear();
    tooltip_->clear();
}

void Tab_dialog::on_delete_all() {
    Message m;
    m.text = QStringLiteral("OK to delete?");
    m.title = QStringLiteral("Delete All Commands");
    m.icon = Icon::Question;
    m.buttons = Buttons::YesNoCancel;
    if (host_.desktop().message(m) != kYes)
        return;
    // Unlike deleting one entry, this changes the records at once. The Custom palette is then
    // rebuilt with only its New tab and the count drops to 0.
    host_.usertabs().fill(UserTab{});
    palettes_.define_tabs(true);
    current_entry_ = 0;
    // Without this reload the boxes would still hold the old text, and the next save_entry() would
    // write it back into the first record.
    setup_view();
}

void Tab_dialog::on_load_file() {
    hide();
    palettes_.import_defs();
    show();
    // The boxes are refilled from the records after the import, so text that was typed but not
    // saved before it is dropped. The current index stays the same.
    setup_view();
}

void Tab_dialog::on_close() {
    // The last edit is still only in the boxes, so it must be stored before the tabs are rebuilt
    // from the records.
    save_entry();
    palettes_.define_tabs(true);
    if (PaletteWindow* user = palettes_.palette(kCustomPalette))
        user->hide();
    palettes_.float_the_toolbars();
    host_.test_refocus();
    // Last, because it marks the dialog as unloading and schedules its deletion.
    close();
}

// Escape arrives here. QDialog's own version would only hide the dialog, while close() goes
// through closeEvent() and so emits unloaded(). There is no loop, since closeEvent() here does not
// call the base class, which would call reject().
void Tab_dialog::reject() {
    close();
}

bool Tab_dialog::event(QEvent* event) {
    // Covers a return to the editor from another window, when no show event occurs. Once unloading
    // has begun, a late activation no longer hides the palettes.
    if (event->type() == QEvent::WindowActivate && !unloading_)
        palettes_.hide_the_toolbars();
    return QDialog::event(event);
}

void Tab_dialog::showEvent(QShowEvent* event) {
    // The palettes stay out of the way while the editor is in front.
    palettes_.hide_the_toolbars();
    QDialog::showEvent(event);
}

void Tab_dialog::closeEvent(QCloseEvent* event) {
    // Closing by the window frame saves nothing and leaves the palettes hidden.
    event->accept();
    // The flag makes sure that unloaded() is emitted and the deletion scheduled only once, even if
    // another close arrives before the dialog is gone.
    if (!unloading_) {
        unloading_ = true;
        emit unloaded();
        // The dialog is still inside its own event handler, and on_close() may be its caller, so
        // deletion waits for the event loop.
        deleteLater();
    }
}

void Tab_dialog::keyPressEvent(QKeyEvent* event) {
    // F1 stops here; the other keys, Escape among them, keep QDialog's handling.
    if (event->key() == Qt::Key_F1) {
        host_.help_launch(kHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kalvane
