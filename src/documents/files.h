#pragma once
// Opening and saving documents.

#include <QString>

namespace kalvane {

class Main;
class Child;

class Files {
  public:
    explicit Files(Main& main) : main_(main) {}

    void open_document(QString filename);
    bool do_save();
    bool do_saveas(bool ok_to_overwrite);
    void save_all();
    void open_command_line(const QString& text);
    void open_matching_files(const QString& name);

  private:
    bool already_open(const QString& filename);
    bool write_or_report(Child& c, const QString& path);
    void switch_to_utf8(Child& c);

    Main& main_;
};

}  // namespace kalvane
