#pragma once
// Inserts tag templates around the selection of the active document and dispatches the "!"
// command strings of palette tabs and custom commands.

#include <QHash>
#include <QString>
#include <functional>

namespace kalvane {

class TagHost;

class TagEngine {
  public:
    explicit TagEngine(TagHost& host);

    // Wraps the selection of the active document between the template's head and tail and
    // leaves the old selection selected between them. An empty template changes nothing and
    // takes no undo snapshot; one longer than kMaxTemplateLength is refused the same way.
    // The document gets the focus back in every case.
    void process_tag(const QString& q);
    // process_tag for generated constructs (tables, lists of options), which may be longer
    // than a template typed by the user.
    void insert_template(const QString& q);

    // With no document open a blank one is created first. A string that starts with "!" runs
    // the command registered under exactly that name, or nothing; any other string is a
    // template for process_tag.
    void process_comm(const QString& q);

    // Makes name (including its "!") run action; a later registration replaces an earlier one,
    // and an empty action makes the name do nothing again.
    void register_command(const QString& name, std::function<void()> action);
    bool has_command(const QString& name) const;

    void do_bold();
    void do_italic();
    void do_underline();
    void do_center();

  private:
    TagHost& host_;
    QHash<QString, std::function<void()>> commands_;
};

}  // namespace kalvane
