/*
 * Builds the whole About box in its constructor: a titled frame with the version and a wrapped
 * text, above a row of two buttons. Both buttons call back into the main window, which must
 * therefore outlive the dialog. Closing only hides the dialog, so the main window can show the
 * same object again.
 */
#include "app/about_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "app/version.h"

namespace kalvane {

AboutDialog::AboutDialog(Main& main, QWidget* parent) : QDialog(parent), main_(main) {
    setObjectName(QStringLiteral("AboutDlg"));
    // The main window's F1 shortcut reads this property from the window in front, so it must match
    // the topic the Help button passes.
    setProperty("HelpContextID", 124);
    setWindowTitle(QStringLiteral("About Kalvane"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);

    auto* frame =
        new QGroupBox(QStringLiteral("Kalvane Version %1").arg(QLatin1String(kVersion)), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    const QStringList lines = {
        QStringLiteral("An editor for writing HTML pages by hand."),
        QStringLiteral("It inserts tags and whole constructs around your selection, converts "
                       "tabbed lists, rich text and outlines into HTML, and previews your pages "
                       "in the browser of your choice."),
        QString(),
        QStringLiteral("This program is free software: you may use, copy and pass it on to "
                       "others, with or without changes, provided this notice stays with it."),
        QStringLiteral("It comes with no warranty of any kind."),
    };
    // The empty entry in the list becomes a blank line between the description and the licence
    // text.
    auto* label = new QLabel(lines.join(QStringLiteral("\r\n")), frame);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    label->setMinimumWidth(360);
    auto* frame_layout = new QVBoxLayout(frame);
    frame_layout->addWidget(label);

    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("Help"));
    connect(help, &QPushButton::clicked, this, [this] { main_.Help_launch(124); });
    auto* ok = new QPushButton(QStringLiteral("Well, okay then ... I guess I get it ..."), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // Enter presses this button.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Besides moving the focus back to the current document, this saves preferences that have
        // changed.
        main_.test_refocus();
        close();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kalvane
