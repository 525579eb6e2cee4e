#pragma once
// The right-click menu of a document: common tags and the file commands.

#include <QMenu>
#include <functional>

namespace kalvane {

class TagEngine;
class TagHost;

class FloatMenu : public QMenu {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 110;

    FloatMenu(TagEngine& engine, TagHost& host, QWidget* parent = nullptr);

    // Shows the menu at global_pos and returns when it closes.
    void popup(QPoint global_pos);

    // Runs the frame's command of an id (the item's object name: "TableRow", "InsDateTime",
    // "Save", "SaveAs", "Close"); while unset those items do nothing.
    std::function<void(const QString& id)> run_command;

  private:
    void add_insert(const char* name, const QString& caption, const QString& tag);
    void add_command(const char* id, const QString& caption);
    void add_separator(const char* name);

    TagEngine& engine_;
    TagHost& host_;
};

}  // namespace kalvane
