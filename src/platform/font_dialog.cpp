/*
 * Shows a modifiable font choice in Qt controls and turns what they hold back into a FontChoice.
 * The constructor fills the controls from the preset and connects their change signals to
 * update_sample, which takes its font from choice(), so the preview and the result go through the
 * same parsing. choice() starts from initial_ and overrides only what the controls validly state,
 * so half-typed input falls back to the preset.
 */
#include "platform/font_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvane {

namespace {

constexpr double kMinSize = 1;
constexpr double kMaxSize = 1638;
constexpr int kSizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

template <typename W>
W* named(W* w, const QString& object_name, const QString& caption) {
    w->setObjectName(object_name);
    w->setAccessibleName(caption);
    return w;
}

}  // namespace

FontDialog::FontDialog(const FontChoice& initial, QWidget* parent)
    : QDialog(parent), initial_(initial) {
    setWindowTitle(QStringLiteral("Font"));
    named(this, QStringLiteral("FontDialog"), QStringLiteral("Font"));

    face_ = named(new QFontComboBox(this), QStringLiteral("FontName"), QStringLiteral("Font"));
    size_ = named(new QComboBox(this), QStringLiteral("FontSize"), QStringLiteral("Size"));
    bold_ = named(new QCheckBox(QStringLiteral("&Bold"), this), QStringLiteral("FontBold"),
                  QStringLiteral("Bold"));
    italic_ = named(new QCheckBox(QStringLiteral("&Italic"), this), QStringLiteral("FontItalic"),
                    QStringLiteral("Italic"));
    sample_ = named(new QLabel(QStringLiteral("AaBbYyZz"), this), QStringLiteral("Sample"),
                    QStringLiteral("Sample"));
    sample_->setMinimumHeight(60);
    sample_->setAlignment(Qt::AlignCenter);

    // Every face the system has, printer faces included, as it names them.
    face_->setCurrentFont(QFont(initial.name));
    // Puts the preset name itself in the edit field, so a face that is not installed still comes
    // back from choice() by its name.
    face_->setEditText(initial.name);

    // Must come before setValidator and setEditText, which act on the box's line edit and do
    // nothing without one.
    size_->setEditable(true);
    size_->setInsertPolicy(QComboBox::NoInsert);
    for (int s : kSizes)
        size_->addItem(QString::number(s));
    size_->setValidator(new QDoubleValidator(kMinSize, kMaxSize, 1, size_));
    size_->setEditText(QString::number(initial.size));
    bold_->setChecked(initial.bold);
    italic_->setChecked(initial.italic);

    auto* face_label = new QLabel(QStringLiteral("&Font:"), this);
    face_label->setBuddy(face_);
    auto* size_label = new QLabel(QStringLiteral("&Size:"), this);
    size_label->setBuddy(size_);
    auto* form = new QFormLayout;
    form->addRow(face_label, face_);
    form->addRow(size_label, size_);
    form->addRow(QString(), bold_);
    form->addRow(QString(), italic_);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    named(buttons->button(QDialogButtonBox::Ok), QStringLiteral("OK"), QStringLiteral("OK"));
    named(buttons->button(QDialogButtonBox::Cancel), QStringLiteral("Cancel"),
          QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel does not reset the controls: choice() still reflects them afterwards, so a caller has
    // to check the dialog's result.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sample_);
    layout->addWidget(buttons);

    // Connected only once the controls hold their preset values, so filling them does not trigger
    // updates; the call below then draws the sample once.
    connect(face_, &QComboBox::currentTextChanged, this, &FontDialog::update_sample);
    connect(size_, &QComboBox::currentTextChanged, this, &FontDialog::update_sample);
    connect(bold_, &QCheckBox::toggled, this, &FontDialog::update_sample);
    connect(italic_, &QCheckBox::toggled, this, &FontDialog::update_sample);
    update_sample();
}

FontChoice FontDialog::choice() const {
    FontChoice c = initial_;  // underline and strike-through stay as preset
    const QString name = face_->currentText().trimmed();
    if (!name.isEmpty())
        c.name = name;
    bool ok = false;
    const double size = size_->currentText().trimmed().toDouble(&ok);
    // The validator lets unfinished text such as an empty field stand while typing, so the range
    // is checked again here: "12.5" gives 12.5, while "" or "0" leaves the preset size.
    if (ok && size >= kMinSize && size <= kMaxSize)
        c.size = size;
    c.bold = bold_->isChecked();
    c.italic = italic_->isChecked();
    return c;
}

void FontDialog::update_sample() {
    const FontChoice c = choice();
    QFont f(c.name);
    // Caps the preview only: a size of 200 is drawn at 72, but choice() still returns 200.
    f.setPointSizeF(std::min(c.size, 72.0));
    f.setBold(c.bold);
    f.setItalic(c.italic);
    sample_->setFont(f);
}

}  // namespace kalvane
