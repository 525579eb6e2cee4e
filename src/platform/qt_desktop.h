#pragma once
// The Desktop of a real run, on Qt's dialogs, message boxes, printer, clipboard and screen.

#include <QPointer>

#include "platform/desktop.h"

namespace kalvane {

class HelpWindow;

// "Description|pattern;pattern|Description|pattern" as the file dialog's name filters,
// "Description (pattern pattern)" each; "*.*" stands for every file.
QStringList qt_name_filters(const QString& filter);
// The name filters a file dialog shows on this desktop, where programs carry no extension and
// many names none at all: "*.*" stands for every file and "*.exe" for the files that may be run
// (that entry's index goes to *executables, -1 when there is none).
QStringList dialog_name_filters(const QString& filter, int* executables);

// 0x00BBGGRR as the red, green and blue of a colour, and back.
std::uint32_t bgr_of(int red, int green, int blue);

class QtDesktop : public Desktop {
  public:
    QtDesktop();
    ~QtDesktop() override;

    // The window that dialogs belong to (or the dialog of it that is in front); the active
    // window when none is set.
    void set_dialog_parent(QWidget* parent) { parent_ = parent; }

    int message(const Message& m) override;
    std::optional<QString> open_file(const FileRequest& r) override;
    std::optional<QString> save_file(const FileRequest& r) override;
    std::optional<std::uint32_t> choose_colour(std::uint32_t initial) override;
    std::optional<FontChoice> choose_font(const FontChoice& initial) override;
    PrintChoice choose_printer(bool selection_preset) override;
    void show_help(int topic) override;
    LaunchResult launch(const QString& program, const QStringList& args,
                        const QString& working_folder) override;
    std::unique_ptr<HelperRun> start_helper(const QStringList& args, const QByteArray& input,
                                            HelperDone done) override;
    QString clipboard_text() override;
    void set_clipboard_text(const QString& text) override;
    QSize screen_size_twips() override;
    double logical_dpi() override;
    QString default_html_viewer() override;
    QDateTime now() override;
    QString short_date(const QDateTime& t) override;
    QString short_time(const QDateTime& t) override;
    int choose_from_list(const ListQuestion& q) override;

  private:
    QWidget* dialog_parent() const;
    std::optional<QString> file_dialog(const FileRequest& r, bool save);

    QPointer<QWidget> parent_;
    QPointer<HelpWindow> help_;
};

}  // namespace kalvane
