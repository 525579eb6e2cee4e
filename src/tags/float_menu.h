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

    // Commands that live elsewhere; an unset one does nothing.
    std::function<void()> on_table_row;
    std::function<void()> on_date_time;
    std::function<void()> on_save;
    std::function<void()> on_save_as;
    std::function<void()> on_close;

  private:
    void add_insert(const char* name, const QString& caption, const QString& tag);
    void add_call(const char* name, const QString& caption, std::function<void()>* slot);
    void add_separator(const char* name);

    TagEngine& engine_;
    TagHost& host_;
};

}  // namespace kalvane
