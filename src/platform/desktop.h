#pragma once
// The one gateway to the desktop: message boxes, common dialogs, help, programs, clipboard,
// screen, the default HTML viewer and printing. The program holds a Desktop& and never talks
// to Qt's dialogs directly, so tests can replace all of it with a scripted fake.

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTextDocument;
class QWidget;

namespace kalvane {

// Message-box answers, as the procedures pass them between each other.
enum Answer : int { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

enum class Icon { None, Stop, Question, Exclamation, Information };
// SaveCancel: Save answers kOk.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, SaveCancel };

struct Message {
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int help_topic = 0;  // 0: no Help button
};

// filter uses the "Description|pattern;pattern|Description|pattern" form; filter_index is
// 1-based. start_folder "" opens in the user's home folder.
struct FileRequest {
    QString title;
    QString filter;
    int filter_index = 1;
    QString start_folder;
    QString preset_name;
    bool hide_read_only = true;
    bool must_exist = true;  // open dialogs only
};

struct FontChoice {
    QString name = QStringLiteral("Courier New");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool operator==(const FontChoice&) const = default;
};

// A print job on the printer the print dialog chose.
class PrintJob {
  public:
    virtual ~PrintJob() = default;
    virtual int page_width_twips() const = 0;
    // Each step may fail; the caller goes on with the next one regardless.
    virtual bool begin() = 0;
    virtual bool print(const QTextDocument& content) = 0;
    virtual bool end() = 0;
};

struct PrintChoice {
    std::unique_ptr<PrintJob> job;
    bool selection_only = false;  // the dialog's Selection choice; All otherwise
};

struct LaunchResult {
    bool started = false;
    QString error;  // the platform's description when not started
};

// How a helper run of this program ended.
struct HelperOutcome {
    bool started = false;
    bool crashed = false;  // ended by a signal
    int exit_code = 0;
    QByteArray output;  // what it wrote to its standard output
    QString error;      // the platform's description when it did not start
};

// A helper while it runs. Destroying it ends the helper; its outcome is then never delivered.
class HelperRun {
  public:
    virtual ~HelperRun() = default;
};
using HelperDone = std::function<void(const HelperOutcome&)>;

// A list for the user to act on with one of several buttons.
struct ListQuestion {
    QString title;
    QString text;
    QStringList items;
    QStringList buttons;  // captions; the first is the default
    QString object_name;  // of the dialog
};

class Desktop {
  public:
    virtual ~Desktop() = default;

    // Returns kOk, kCancel, kYes or kNo.
    virtual int message(const Message& m) = 0;

    virtual std::optional<QString> open_file(const FileRequest& r) = 0;
    virtual std::optional<QString> save_file(const FileRequest& r) = 0;
    // Colours are 0x00BBGGRR.
    virtual std::optional<std::uint32_t> choose_colour(std::uint32_t initial) = 0;
    virtual std::optional<FontChoice> choose_font(const FontChoice& initial) = 0;
    // Empty choice: the user cancelled.
    virtual PrintChoice choose_printer(bool selection_preset) = 0;

    // topic -1 opens the contents.
    virtual void show_help(int topic) = 0;
    // Starts program with its arguments, never through a shell.
    virtual LaunchResult launch(const QString& program, const QStringList& args,
                                const QString& working_folder) = 0;

    // Starts this program itself again as a helper with args, input on its standard input.
    // done gets the outcome on the window thread, never before start_helper returned.
    virtual std::unique_ptr<HelperRun> start_helper(const QStringList& args,
                                                    const QByteArray& input, HelperDone done) = 0;

    virtual QString clipboard_text() = 0;
    virtual void set_clipboard_text(const QString& text) = 0;

    virtual QSize screen_size_twips() = 0;
    // Logical dots per inch of the screen, for twips <-> pixels.
    virtual double logical_dpi() = 0;
    // Full path of the desktop's default web browser, "" when none.
    virtual QString default_html_viewer() = 0;

    virtual QDateTime now() = 0;
    virtual QString short_date(const QDateTime& t) = 0;
    virtual QString short_time(const QDateTime& t) = 0;

    // The index of the button chosen, or -1 when the dialog was closed by its close box.
    virtual int choose_from_list(const ListQuestion& q) = 0;
};

}  // namespace kalvane
