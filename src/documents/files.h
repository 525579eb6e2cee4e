#pragma once
// Opening and saving documents.

#include <QString>
#include <QStringList>

namespace kalvane {

class Main;
class Child;
class FilePreload;
class FileSystem;

class Files {
  public:
    explicit Files(Main& main) : main_(main) {}

    void open_document(QString filename);
    bool do_save();
    bool do_saveas(bool ok_to_overwrite);
    void save_all();
    void open_command_line(const QString& text);
    void open_matching_files(const QString& name);
    // Opens what each name stands for, in order; each folder is listed once.
    void open_names(const QStringList& names);

    // The file a command-line name stands for when it names one without wildcards, as
    // open_matching_files opens it; "" otherwise.
    static QString file_named(FileSystem& fs, const QString& name);
    // Start-up's first open takes the file from preload when it read that one.
    void use_preload(FilePreload* preload) { preload_ = preload; }

  private:
    bool already_open(const QString& filename);
    bool write_or_report(Child& c, const QString& path);
    void switch_to_utf8(Child& c);

    Main& main_;
    FilePreload* preload_ = nullptr;
};

}  // namespace kalvane
