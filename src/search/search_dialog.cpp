#include "search/search_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "search/search_host.h"

namespace kalvane {
namespace {

// A caption without its access-key mark, for screen readers.
QString plain_caption(QString caption) {
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    return caption;
}

}  // namespace

SearchDialog::SearchDialog(SearchHost& host, const QString& name, const QString& caption,
                           QWidget* parent)
    : QDialog(parent), host_(host) {
    setObjectName(name);
    setWindowTitle(caption);
    setAccessibleName(caption);
    setProperty("HelpContextID", kHelpTopic);
    // A fixed border with a title and nothing else on it; as a dialog of the frame it stays
    // off the task bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setModal(false);

    rows_ = new QGridLayout;
    buttons_ = new QVBoxLayout;
    combo1_ = make_combo(QStringLiteral("Combo1"));
}

QComboBox* SearchDialog::make_combo(const QString& name) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->setEditable(true);
    // The history is kept by the dialog's own rule, and a search box completes nothing.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setMinimumWidth(260);
    return combo;
}

void SearchDialog::add_text_row(const QString& label_name, const QString& caption,
                                QComboBox* combo) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(label_name);
    label->setAccessibleName(caption);
    label->setBuddy(combo);
    combo->setAccessibleName(caption);
    rows_->addWidget(label, row_count_, 0);
    rows_->addWidget(combo, row_count_, 1);
    ++row_count_;
}

QCheckBox* SearchDialog::make_check(const QString& name, const QString& caption,
                                    int SearchDialog::*flag) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->setAccessibleName(plain_caption(caption));
    connect(box, &QCheckBox::clicked, this, [this, box, flag] {
        this->*flag ^= 1;
        box->setChecked(this->*flag != 0);
    });
    return box;
}

QPushButton* SearchDialog::add_button(const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAccessibleName(plain_caption(caption));
    // Enter presses the button that has the focus, and Find Next elsewhere.
    b->setAutoDefault(true);
    buttons_->addWidget(b);
    return b;
}

QPushButton* SearchDialog::button(const QString& name) const {
    return findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly);
}

void SearchDialog::finish_layout() {
    whole_word_box_ =
        make_check(QStringLiteral("WholeWord"), QStringLiteral("Match &Whole Word Only"),
                   &SearchDialog::whole_word);
    match_case_box_ = make_check(QStringLiteral("MatchCase"), QStringLiteral("Match &Case"),
                                 &SearchDialog::match_case);
    search_all_box_ =
        make_check(QStringLiteral("SearchAll"), QStringLiteral("Search Entire Document"),
                   &SearchDialog::search_all);
    const QString note = QStringLiteral("Note: ^p or ^j = Paragraph, ^t = Tab");
    auto* label2 = new QLabel(note, this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setAccessibleName(note);

    auto* left = new QVBoxLayout;
    left->addLayout(rows_);
    left->addWidget(whole_word_box_);
    left->addWidget(match_case_box_);
    left->addWidget(search_all_box_);
    left->addStretch();
    left->addWidget(label2);
    buttons_->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes through the controls as they read: the text boxes, the switches, the buttons
    // (the order they were made in puts the buttons before the switches).
    QList<QWidget*> chain;
    for (int r = 0; r < row_count_; ++r) {
        chain.push_back(rows_->itemAtPosition(r, 1)->widget());
    }
    chain << whole_word_box_ << match_case_box_ << search_all_box_;
    for (int i = 0; i < buttons_->count(); ++i) {
        if (QWidget* b = buttons_->itemAt(i)->widget()) {
            chain.push_back(b);
        }
    }
    for (qsizetype i = 1; i < chain.size(); ++i) {
        setTabOrder(chain[i - 1], chain[i]);
    }

    button(QStringLiteral("FindNext"))->setDefault(true);
    connect(button(QStringLiteral("Help")), &QPushButton::clicked, this,
            [this] { host_.help_launch(kHelpTopic); });
    connect(button(QStringLiteral("Cancel")), &QPushButton::clicked, this,
            &SearchDialog::close_clicked);
}

EditorBuffer* SearchDialog::editor() const {
    Document* d = host_.current_document();
    return d ? &d->editor() : nullptr;
}

void SearchDialog::prepare_and_show() {
    range_end = SearchRange{};
    if (EditorBuffer* ed = editor()) {
        const int length = ed->SelLength();
        if (length > 0 && length < kShortSelection) {
            // The characters themselves: SelText reads a lone line break as "".
            combo1_->setEditText(ed->Text().mid(ed->SelStart(), length));
            ed->setSelLength(0);
        }
        if (ed->SelLength() > 0) {
            range_end = SearchRange{true, ed->SelStart() + ed->SelLength()};
        }
    }
    whole_word_box_->setChecked(whole_word != 0);
    match_case_box_->setChecked(match_case != 0);
    search_all_box_->setChecked(search_all != 0);
    show();
    // Shown again later, the dialog stays where the user left it.
    setAttribute(Qt::WA_Moved, true);
    raise();
    activateWindow();
    combo1_->setFocus(Qt::OtherFocusReason);
    combo1_->lineEdit()->selectAll();
}

void SearchDialog::update_history(QComboBox* combo, QString& last) {
    const QString text = combo->currentText();
    if (text != last) {
        last = text;
        combo->insertItem(0, text);
        // Inserting into an empty list makes the new entry current; the text stays as typed.
        combo->setEditText(text);
    }
}

void SearchDialog::finish_close() {
    hide();
    hello = 0;
    host_.float_palettes();
    host_.test_refocus();
}

void SearchDialog::reject() {
    close_clicked();
}

bool SearchDialog::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        if (hello) {
            // The palettes stay out of the way while the dialog is in use.
            host_.hide_palettes();
        } else {
            hide();
        }
    }
    return QDialog::event(e);
}

void SearchDialog::closeEvent(QCloseEvent* e) {
    // The window manager's close acts as the Close button; the dialog itself stays loaded.
    e->ignore();
    if (isVisible()) {
        close_clicked();
    }
}

}  // namespace kalvane
