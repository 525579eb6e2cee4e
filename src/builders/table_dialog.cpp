/*
 * Asks for the measures of a new table and inserts it into the document as a template. The
 * constructor only builds the controls; load must follow, as it fills the alignment list and the
 * row and column counts. OK reads and checks both counts before it touches anything, then opens a
 * document if needed, pushes an undo step and inserts the markup. Cancel, like OK, floats the
 * palettes that load hid and closes the dialog, which deletes it.
 */
#include "builders/table_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "builders/builder_host.h"
#include "builders/markup.h"
#include "platform/desktop.h"

namespace kalvane {

Table_Dialog::Table_Dialog(BuilderHost& host, QWidget* parent)
    : BuilderDialog(parent, "Table_Dialog", QStringLiteral("Create Table"), kHelpTopic),
      host_(host) {
    make_modeless();  // no system-menu box

    auto* values = new QGroupBox(QStringLiteral("Values"), this);
    values->setObjectName(QStringLiteral("Frame1"));
    values->setAccessibleName(values->title());
    border_ = named_edit(values, "border", QStringLiteral("Border width"), QStringLiteral("1"));
    // Rows and columns start empty and get their numbers in load.
    rows_ = named_edit(values, "rows", QStringLiteral("Rows"), QString());
    columns_ = named_edit(values, "columns", QStringLiteral("Columns"), QString());
    caption_ = named_edit(values, "Captiontxt", QStringLiteral("Caption"),
                          QStringLiteral("(Table Caption)"));
    width_ =
        named_edit(values, "widthval", QStringLiteral("Width on screen"), QStringLiteral("80%"));
    align_ = new QComboBox(values);
    align_->setObjectName(QStringLiteral("align"));
    align_->setAccessibleName(QStringLiteral("Alignment"));
    // A typed alignment is accepted and goes into the markup as it stands.
    align_->setEditable(true);
    align_->setInsertPolicy(QComboBox::NoInsert);

    auto* grid = new QGridLayout(values);
    grid->addWidget(buddy_label(values, QStringLiteral("Border width"), border_), 0, 0);
    grid->addWidget(border_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("0 = No Border"), values), 0, 2);
    grid->addWidget(buddy_label(values, QStringLiteral("Rows"), rows_), 1, 0);
    grid->addWidget(rows_, 1, 1);
    grid->addWidget(buddy_label(values, QStringLiteral("Columns"), columns_), 2, 0);
    grid->addWidget(columns_, 2, 1);
    grid->addWidget(buddy_label(values, QStringLiteral("Caption"), caption_), 3, 0);
    grid->addWidget(caption_, 3, 1, 1, 2);
    grid->addWidget(buddy_label(values, QStringLiteral("Width on screen"), width_), 4, 0);
    grid->addWidget(width_, 4, 1);
    grid->addWidget(buddy_label(values, QStringLiteral("Alignment"), align_), 5, 0);
    grid->addWidget(align_, 5, 1);

    QPushButton* ok = named_button(this, "OK", QStringLiteral("OK"));
    QPushButton* help = named_button(this, "Help", QStringLiteral("Help"));
    QPushButton* cancel = named_button(this, "Cancel", QStringLiteral("Cancel"));
    lay_out(values, {ok, help, cancel});
    chain_tab_order({border_, rows_, columns_, caption_, width_, align_, ok, help, cancel});

    connect(ok, &QPushButton::clicked, this, &Table_Dialog::on_ok);
    connect(help, &QPushButton::clicked, this, [this] { host_.help_launch(kHelpTopic); });
    connect(cancel, &QPushButton::clicked, this, &Table_Dialog::on_cancel);
}

void Table_Dialog::load() {
    host_.float_a_toolbar(this, true);
    // Cleared first so that a repeated load does not list the alignments twice.
    align_->clear();
    align_->addItems({QStringLiteral("Bleedleft"), QStringLiteral("Left"), QStringLiteral("Center"),
                      QStringLiteral("Right"), QStringLiteral("Bleedright"),
                      QStringLiteral("Justify")});
    align_->setCurrentText(QStringLiteral("Center"));
    const BuilderSettings s = host_.builder_settings();
    rows_->setText(QString::number(*s.TableRows));
    // A conversion may ask for the number of columns it found, once.
    const std::optional<int> preset = host_.table_columns_preset();
    // A preset wins over the settings: with 5 preset and 3 in the settings the box shows 5. Cancel
    // does not clear the preset.
    columns_->setText(QString::number(preset ? *preset : *s.TableCols));
    host_.hide_palettes();
    activateWindow();
    border_->setFocus();
}

void Table_Dialog::on_ok() {
    const qint64 r = read_count(rows_->text());
    const qint64 n = read_count(columns_->text());
    // Shows the reason only; the caller returns afterwards, which leaves the dialog open with its
    // texts.
    const auto refuse = [this](const QString& text) {
        host_.desktop().message(Message{text, windowTitle(), Icon::Exclamation, Buttons::Ok});
    };
    // Must precede the product below: read_count can return the limits of qint64, and multiplying
    // those would overflow. It also makes the later narrowing to int lossless.
    if (r > kMaxCount || n > kMaxCount || r < kMinCount || n < kMinCount) {
        refuse(QStringLiteral("Rows, columns and options can be at most 32767."));
        return;
    }
    // 1000 by 1000 just passes, 2000 by 600 is refused. Both counts are tested for being positive
    // because two negative ones would give a large positive product, although such a table has no
    // rows.
    if (r > 0 && n > 0 && r * n > kMaxTableCells) {
        refuse(QStringLiteral("A table can have at most 1,000,000 cells."));
        return;
    }
    if (host_.files_open() <= 0)
        host_.new_document(true);
    // Pushed once a document is open and before the insertion, so the step holds the state without
    // the table. A refused count returns earlier and leaves no step behind.
    host_.undo_push();
    TableValues v;
    v.border = border_->text();
    v.width = width_->text();
    v.align = align_->currentText();
    v.caption = caption_->text();
    v.rows = int(r);
    v.columns = int(n);
    const QString table = table_markup(v);
    BuilderSettings s = host_.builder_settings();
    *s.TableRows = v.rows;
    *s.TableCols = v.columns;
    // The preset has served its purpose once a table is accepted; clearing it keeps it from
    // overriding the settings at a later load.
    host_.clear_table_columns_preset();
    host_.insert_template(table);
    host_.float_palettes();
    close_by_program();
}

// Also runs from inside closeEvent when the close box is used. close_by_program then only marks
// the pending event as accepted instead of calling close a second time.
void Table_Dialog::on_cancel() {
    host_.float_palettes();
    close_by_program();
}

}  // namespace kalvane
