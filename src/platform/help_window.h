#pragma once
// The help viewer: one non-modal window per run showing the help pages built into the
// program, brought forward on every request.

#include <QTextBrowser>

namespace kalvane {

// Resource path of the page for topic (-1: the contents); the contents when the topic has
// no page of its own.
QString help_page_path(int topic);

class HelpWindow : public QTextBrowser {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* parent = nullptr);
    void show_topic(int topic);
};

}  // namespace kalvane
