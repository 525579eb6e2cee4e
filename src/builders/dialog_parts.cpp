#include "builders/dialog_parts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvane {

QLineEdit* named_edit(QWidget* parent, const char* name, const QString& label,
                      const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAccessibleName(label);
    return e;
}

QPushButton* named_button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

QLabel* buddy_label(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

void chain_tab_order(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

BuilderDialog::BuilderDialog(QWidget* parent, const char* name, const QString& caption,
                             int help_topic)
    : QDialog(parent) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setAccessibleName(caption);
    setProperty("HelpContextID", help_topic);
}

void BuilderDialog::make_modeless(Qt::WindowFlags extra) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // No minimise or maximise box. X window managers give a close box whatever the hints say;
    // naming it narrows the window's functions to moving and closing.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint | extra);
}

void BuilderDialog::lay_out(QWidget* values, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons)
        row->addWidget(b);
    if (buttons.size() > 0)
        (*buttons.begin())->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(values);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void BuilderDialog::reject() {
    // Esc: the same as the Cancel button.
    if (!closing_)
        on_cancel();
}

void BuilderDialog::close_by_program() {
    if (in_close_event_) {
        // Closing already: the close event itself is let through.
        accept_close_ = true;
        return;
    }
    closing_ = true;
    close();
    closing_ = false;
}

void BuilderDialog::closeEvent(QCloseEvent* e) {
    if (closing_) {
        // Not QDialog's own handling, which would run reject() again.
        e->accept();
        return;
    }
    // The window manager's close box is the dialog's Cancel, which closes or hides it.
    in_close_event_ = true;
    accept_close_ = false;
    on_cancel();
    in_close_event_ = false;
    if (accept_close_)
        e->accept();
    else
        e->ignore();
}

}  // namespace kalvane
