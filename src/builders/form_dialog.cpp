/*
 * Collects the settings of one form field in a modeless dialog and hands the host a markup
 * template made from them. Texts travel from the controls into a FieldValues as typed, and only
 * the option count of a selection list is parsed and checked before input_field builds the markup.
 * OK closes the dialog, which also deletes it, while Cancel, Esc and the close box only hide it.
 * Activation hides the palettes, so both ways out float them again.
 */
#include "builders/form_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "builders/builder_host.h"
#include "builders/markup.h"
#include "platform/desktop.h"

namespace kalvane {

Form_dialog::Form_dialog(BuilderHost& host, QWidget* parent)
    : BuilderDialog(parent, "Form_dialog", QStringLiteral("Input Field Setup"), kHelpTopic),
      host_(host) {
    make_modeless(Qt::WindowSystemMenuHint);

    auto* values = new QGroupBox(QStringLiteral("Values"), this);
    values->setObjectName(QStringLiteral("Frame1"));
    values->setAccessibleName(values->title());
    type_ = new QComboBox(values);
    type_->setObjectName(QStringLiteral("InputType"));
    type_->setAccessibleName(QStringLiteral("Input Type"));
    // Free text is allowed, and NoInsert keeps it out of the list. It reaches input_field
    // unchanged, which returns an empty template for a type it does not know.
    type_->setEditable(true);
    type_->setInsertPolicy(QComboBox::NoInsert);
    type_->addItems({QStringLiteral("Text"), QStringLiteral("Password"), QStringLiteral("CheckBox"),
                     QStringLiteral("Radio"), QStringLiteral("Submit"), QStringLiteral("Reset"),
                     QStringLiteral("Hidden"), QStringLiteral("Select")});
    type_->setCurrentText(QStringLiteral("Text"));
    size_ =
        named_edit(values, "V_size", QStringLiteral("Size (text fields)"), QStringLiteral("40"));
    maxlen_ = named_edit(values, "V_maxlen", QStringLiteral("Maxlength (text fields)"),
                         QStringLiteral("80"));
    name_ = named_edit(values, "V_name", QStringLiteral("Name"), QStringLiteral("Variable Name"));
    defval_ = named_edit(values, "V_defval", QStringLiteral("Value"), QStringLiteral("Selection"));
    options_ = named_edit(values, "V_options", QStringLiteral("# of Options (select)"),
                          QStringLiteral("4"));

    auto* grid = new QGridLayout(values);
    // The order here sets the grid rows from top to bottom; the tab chain below repeats it by
    // hand, so change both together.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Input Type", type_},
        {"Size (text fields)", size_},
        {"Maxlength (text fields)", maxlen_},
        {"Name", name_},
        {"Value", defval_},
        {"# of Options (select)", options_},
    };
    int row = 0;
    for (const auto& [label, control] : rows) {
        grid->addWidget(buddy_label(values, QString::fromLatin1(label), control), row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    grid->setColumnMinimumWidth(1, 160);

    QPushButton* ok = named_button(this, "OK", QStringLiteral("OK"));
    QPushButton* help = named_button(this, "Help", QStringLiteral("Help"));
    QPushButton* cancel = named_button(this, "Cancel", QStringLiteral("Cancel"));
    lay_out(values, {ok, help, cancel});
    chain_tab_order({type_, size_, maxlen_, name_, defval_, options_, ok, help, cancel});

    connect(ok, &QPushButton::clicked, this, &Form_dialog::on_ok);
    connect(help, &QPushButton::clicked, this, [this] { host_.help_launch(kHelpTopic); });
    connect(cancel, &QPushButton::clicked, this, &Form_dialog::on_cancel);
    type_->setFocus();
}

// Runs at each activation, so coming back from another window hides the palettes again. The base
// class must still see the event.
bool Form_dialog::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        host_.hide_palettes();
    return BuilderDialog::event(e);
}

void Form_dialog::on_ok() {
    FieldValues v;
    v.type = type_->currentText();
    v.size = size_->text();
    v.maxlength = maxlen_->text();
    v.name = name_->text();
    v.value = defval_->text();
    v.options_text = options_->text();
    // Same case-sensitive test as in input_field, so the count is checked exactly when it is used.
    // An empty count reads as 0 and gives a list without options; "40000" is refused and the
    // dialog stays open for correction.
    if (v.type == QLatin1String("Select")) {
        const qint64 n = read_count(v.options_text);
        if (n > kMaxCount || n < kMinCount) {
            host_.desktop().message(
                Message{QStringLiteral("Rows, columns and options can be at most 32767."),
                        windowTitle(), Icon::Exclamation, Buttons::Ok});
            return;
        }
        v.options = int(n);
    }
    // Comes after the check, so a refused count opens no new document.
    if (host_.files_open() <= 0)
        host_.new_document(true);
    host_.insert_template(input_field(v));
    host_.float_palettes();
    host_.test_refocus();
    // Kept last because closing schedules the deletion of this dialog.
    close_by_program();
}

// Does not call close_by_program, so a click on the close box ends with its event ignored and the
// dialog survives, hidden.
void Form_dialog::on_cancel() {
    hide();
    host_.float_palettes();
    host_.test_refocus();
}

}  // namespace kalvane
