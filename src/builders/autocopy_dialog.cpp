/*
 * Builds a modal question with four choices, Help and Cancel, and reports the outcome through the
 * caller's int rather than through exec. The variable holds -1 from construction on, a choice
 * overwrites it with 1 to 4, and each way of backing out writes -1 again. That int must outlive
 * the dialog, because closing still writes to it.
 */
#include "builders/autocopy_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "builders/dialog_parts.h"
#include "builders/markup.h"

namespace kalvane {

autocopy_dialog::autocopy_dialog(const QString& pathname, int* resp, QWidget* parent)
    : QDialog(parent), answer_(resp) {
    setObjectName(QStringLiteral("autocopy_dialog"));
    setWindowTitle(QStringLiteral("Auto Copy Mode"));
    setAccessibleName(windowTitle());
    setProperty("HelpContextID", kHelpTopic);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // Until a button says otherwise, the answer is Cancel.
    *answer_ = -1;

    auto* frame = new QGroupBox(this);
    message_ = new QLabel(autocopy_message(pathname), frame);
    message_->setObjectName(QStringLiteral("message"));
    message_->setAccessibleName(message_->text());
    // A path may contain characters such as "<" or "&"; plain text keeps the label from reading
    // them as markup.
    message_->setTextFormat(Qt::PlainText);

    // The order fixes the answers: index i reports i + 1, so "Always" gives 1 and "Never" gives 4.
    const char* const captions[] = {"Always", "Yes for This File", "No for This File", "Never"};
    QPushButton* choice[4];
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("choice(%1)").arg(i);
        choice[i] = named_button(frame, "choice", QString::fromLatin1(captions[i]));
        choice[i]->setObjectName(name);
        connect(choice[i], &QPushButton::clicked, this, [this, i] { answer(i + 1); });
    }
    QPushButton* help = named_button(frame, "Help", QStringLiteral("Help"));
    QPushButton* cancel = named_button(frame, "Cancel", QStringLiteral("Cancel"));
    connect(help, &QPushButton::clicked, this, [this] {
        if (on_help)
            on_help(kHelpTopic);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { answer(-1); });
    // With auto-default on, Enter presses whichever of these buttons has the focus.
    for (QPushButton* b : {choice[0], choice[1], choice[2], choice[3], help, cancel})
        b->setAutoDefault(true);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(message_, 0, 0, 1, 2);
    grid->addWidget(choice[0], 1, 0);
    grid->addWidget(choice[3], 1, 1);
    grid->addWidget(choice[1], 2, 0);
    grid->addWidget(choice[2], 2, 1);
    grid->addWidget(help, 3, 0);
    grid->addWidget(cancel, 3, 1);
    // Follows the grid row by row, which is why "Never" comes second here although its index is 3.
    chain_tab_order({choice[0], choice[3], choice[1], choice[2], help, cancel});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    choice[0]->setFocus();
}

void autocopy_dialog::answer(int value) {
    *answer_ = value;
    // Ends through done, because reject is overridden to call this method and would recurse.
    done(value > 0 ? QDialog::Accepted : QDialog::Rejected);
}

// QDialog sends Esc here, so Esc records -1 like the Cancel button.
void autocopy_dialog::reject() {
    answer(-1);
}

void autocopy_dialog::closeEvent(QCloseEvent* e) {
    // The close box is Cancel, never an answer left from an earlier question.
    *answer_ = -1;
    QDialog::closeEvent(e);
}

}  // namespace kalvane
