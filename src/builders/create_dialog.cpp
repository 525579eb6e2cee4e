/*
 * Runs the form that collects a title, a background graphic and five colours and writes them as a
 * page skeleton. The colours live in the frame: a Select button or Set Defaults changes them there
 * at once, and renew then redraws fields and samples from them. OK opens a document if none is
 * open, takes an undo snapshot and inserts the skeleton. The palettes stay hidden from load until
 * OK or Cancel floats them again.
 */
#include "builders/create_dialog.h"

#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "builders/builder_host.h"
#include "builders/builders.h"
#include "builders/markup.h"

namespace kalvane {

namespace {

// Both placeholders must begin with "(", because on_ok takes that character as the sign of a field
// not filled in.
const QString kTitlePlaceholder = QStringLiteral("(Document Title)");
const QString kGraphicPlaceholder = QStringLiteral("(Path to Graphic File)");

// Same order as in colour(): background, text, link, active link, visited link. The values are
// 0x00BBGGRR, so 16711680 (0xFF0000) is blue and 255 is red.
constexpr std::uint32_t kDefaults[5] = {16777215, 0, 16711680, 255, 8388736};

QString css_colour(std::uint32_t bgr) {
    // The lowest byte is red, the reverse of a style sheet's order: 16711680 splits into red 0,
    // green 0, blue 255 and comes out as #0000ff.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)).name();
}

}  // namespace

Create_Dialog::Create_Dialog(BuilderHost& host, Builders& builders, QWidget* parent)
    : BuilderDialog(parent, "Create_Dialog", QStringLiteral("Create HTML Document"), kHelpTopic),
      host_(host),
      builders_(builders) {
    make_modeless();  // no system-menu box

    auto* values = new QGroupBox(QStringLiteral("Values"), this);
    values->setObjectName(QStringLiteral("Frame1"));
    values->setAccessibleName(values->title());
    title_ = named_edit(values, "Doc_Title", QStringLiteral("Title"), kTitlePlaceholder);
    title_->setAlignment(Qt::AlignCenter);
    graphic_ = named_edit(values, "Graphic_Path", QStringLiteral("Background Graphic"),
                          kGraphicPlaceholder);
    QPushButton* browse = named_button(values, "browse_for_graphic", QStringLiteral("Browse"));

    const char* const colour_names[5] = {"Background_Color", "Text_Color", "Link_Color",
                                         "Active_Link", "Visited_Link"};
    const char* const colour_labels[5] = {"Background Color", "Text Color", "Link Color",
                                          "Active Link Color", "Visited Link Color"};
    const char* const sample_names[5] = {"Sample_BC", "Sample_TC", "Sample_LC", "Sample_AL",
                                         "Sample_VL"};
    const char* const sample_texts[5] = {"Sample", "Text", "Link", "Active Link", "Visited Link"};
    const char* const select_names[5] = {"Select_B_Color", "Select_T_Color", "Select_L_Color",
                                         "Select_AL_color", "Select_VL_color"};
    // Index i means the same colour in colours_, selects, the label arrays and colour(), so an
    // entry added or moved in one must be matched in the others. samples_ follows the same rows,
    // but renew picks its ink separately.
    for (int i = 0; i < 5; ++i) {
        colours_[i] =
            named_edit(values, colour_names[i], QString::fromLatin1(colour_labels[i]), QString());
    }
    for (int i = 0; i < 5; ++i) {
        samples_[i] = named_edit(values, sample_names[i], QString::fromLatin1(sample_texts[i]),
                                 QString::fromLatin1(sample_texts[i]));
        samples_[i]->setAlignment(Qt::AlignCenter);
        samples_[i]->setReadOnly(true);
    }
    QPushButton* selects[5];
    for (int i = 0; i < 5; ++i) {
        selects[i] = named_button(values, select_names[i], QStringLiteral("Select"));
        // Each Select button is named after the colour it picks.
        selects[i]->setAccessibleName(QStringLiteral("Select ") +
                                      QString::fromLatin1(colour_labels[i]));
        // i is captured by value, since the loop variable is gone when the button is clicked.
        connect(selects[i], &QPushButton::clicked, this, [this, i] { on_select(i); });
    }

    auto* grid = new QGridLayout(values);
    grid->addWidget(buddy_label(values, QStringLiteral("Title"), title_), 0, 0);
    grid->addWidget(title_, 0, 1, 1, 3);
    grid->addWidget(buddy_label(values, QStringLiteral("Background Graphic"), graphic_), 1, 0);
    grid->addWidget(graphic_, 1, 1, 1, 2);
    grid->addWidget(browse, 1, 3);
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(buddy_label(values, QString::fromLatin1(colour_labels[i]), colours_[i]),
                        i + 2, 0);
        grid->addWidget(colours_[i], i + 2, 1);
        grid->addWidget(samples_[i], i + 2, 2);
        grid->addWidget(selects[i], i + 2, 3);
    }
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(2, 110);

    QPushButton* ok = named_button(this, "OK", QStringLiteral("OK"));
    QPushButton* set_defaults = named_button(this, "SetDef", QStringLiteral("Set Defaults"));
    QPushButton* help = named_button(this, "Help", QStringLiteral("Help"));
    QPushButton* cancel = named_button(this, "Cancel", QStringLiteral("Cancel"));
    lay_out(values, {ok, set_defaults, help, cancel});

    // Runs down each column in turn, all colour fields, then all samples, then all Select buttons,
    // and not along the rows of the grid.
    chain_tab_order({title_,      graphic_,     browse,      colours_[0], colours_[1], colours_[2],
                     colours_[3], colours_[4],  samples_[0], samples_[1], samples_[2], samples_[3],
                     samples_[4], selects[0],   selects[1],  selects[2],  selects[3],  selects[4],
                     ok,          set_defaults, help,        cancel});

    connect(browse, &QPushButton::clicked, this, &Create_Dialog::on_browse);
    connect(ok, &QPushButton::clicked, this, &Create_Dialog::on_ok);
    connect(set_defaults, &QPushButton::clicked, this, &Create_Dialog::on_set_defaults);
    connect(help, &QPushButton::clicked, this, [this] { host_.help_launch(kHelpTopic); });
    connect(cancel, &QPushButton::clicked, this, &Create_Dialog::on_cancel);
    title_->setFocus();
}

// Returns a pointer into the frame's own settings, so writing through it changes the stored
// colour. i must be 0 to 4; it is not checked.
std::uint32_t* Create_Dialog::colour(int i) const {
    const BuilderSettings s = host_.builder_settings();
    std::uint32_t* const all[5] = {s.bgr_bc, s.bgr_tc, s.bgr_lc, s.bgr_al, s.bgr_vl};
    return all[i];
}

// Called once by show_create_dialog after construction, before the dialog is shown; the
// constructor leaves the colour fields empty.
void Create_Dialog::load() {
    renew();
    host_.hide_palettes();
}

void Create_Dialog::renew() {
    // The stored colours are the source, so all five fields are rewritten and any other text in
    // them is replaced.
    for (int i = 0; i < 5; ++i)
        colours_[i]->setText(bgr_rgbstring(*colour(i)));
    const QString background = css_colour(*colour(0));
    // Sample and Text show the text colour; the others their link colours.
    const int ink[5] = {1, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        // Every sample sits on the page's background colour, so changing that one restyles all
        // five.
        samples_[i]->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; }")
                                       .arg(background, css_colour(*colour(ink[i]))));
    }
}

void Create_Dialog::on_select(int i) {
    // get_color hands back the old value when the chooser is cancelled, which makes the store
    // below harmless in that case.
    std::uint32_t* c = colour(i);
    *c = builders_.get_color(*c);
    renew();
}

// Takes effect in the frame's settings immediately; Cancel afterwards does not bring the former
// colours back.
void Create_Dialog::on_set_defaults() {
    for (int i = 0; i < 5; ++i)
        *colour(i) = kDefaults[i];
    title_->setText(kTitlePlaceholder);
    graphic_->setText(kGraphicPlaceholder);
    renew();
}

void Create_Dialog::on_browse() {
    // The dialog steps aside while the file dialog and possibly the auto-copy questions are in
    // front, and is shown again below whether or not a file was picked.
    hide();
    const QString folder = *host_.builder_settings().defgrfdir;
    const QString result =
        builders_.locate_file(QStringLiteral("Select Background Graphic"),
                              QString::fromLatin1(kGraphicFilter), folder + u'/', true);
    // An empty result means the user backed out, so the graphic and the remembered folder both
    // stay. Otherwise the field may receive just the name of a copy, while located_path is the
    // folder browsed.
    if (!result.isEmpty()) {
        *host_.builder_settings().defgrfdir = builders_.located_path;
        graphic_->setText(result);
    }
    renew();
    // The file dialog floated the palettes again; this dialog is back in front.
    host_.hide_palettes();
    show();
    raise();
    activateWindow();
}

void Create_Dialog::on_ok() {
    // Has to come first, because the snapshot and the insertion below need a document to act on.
    if (host_.files_open() <= 0)
        host_.new_document(true);
    host_.undo_push();
    // Clears an untouched placeholder, so that "(Document Title)" does not end up as the page's
    // title. The graphic is treated alike before its name is revised.
    if (title_->text().startsWith(u'('))
        title_->clear();
    if (graphic_->text().startsWith(u'('))
        graphic_->clear();
    graphic_->setText(Revise_filename(graphic_->text()));
    PageValues v;
    v.title = title_->text();
    v.graphic = graphic_->text();
    // Colours are taken from the fields' text, not from the settings, so they must be read before
    // renew rewrites those fields.
    v.background = colours_[0]->text();
    v.text = colours_[1]->text();
    v.link = colours_[2]->text();
    v.active_link = colours_[3]->text();
    v.visited_link = colours_[4]->text();
    host_.insert_template(page_skeleton(v));
    renew();
    host_.float_palettes();
    close_by_program();
}

// Only the palettes and the window are dealt with here; colours already changed through Select
// remain in the frame's settings.
void Create_Dialog::on_cancel() {
    host_.float_palettes();
    close_by_program();
}

}  // namespace kalvane
