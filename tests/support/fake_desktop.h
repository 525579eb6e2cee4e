#pragma once
// A scripted Desktop for window tests: every dialog answers from a queue the test fills
// beforehand, and every request is recorded so the test can check what the user would have
// seen. A dialog that the test did not expect fails the running test.

#include <QDateTime>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/desktop.h"

namespace kalvane {

class FakeDesktop : public Desktop {
  public:
    FakeDesktop();
    ~FakeDesktop() override;

    // Queued answers, used in order.
    void answer_message(int answer);
    void answer_open(std::optional<QString> path);
    void answer_save(std::optional<QString> path);
    void answer_colour(std::optional<std::uint32_t> colour);
    void answer_font(std::optional<FontChoice> font);
    void answer_printer(bool accept, bool selection_only);

    // Fails the running test when a queued answer was never asked for.
    void verify_all_used();

    int message(const Message& m) override;
    std::optional<QString> open_file(const FileRequest& r) override;
    std::optional<QString> save_file(const FileRequest& r) override;
    std::optional<std::uint32_t> choose_colour(std::uint32_t initial) override;
    std::optional<FontChoice> choose_font(const FontChoice& initial) override;
    PrintChoice choose_printer(bool selection_preset) override;
    void show_help(int topic) override;
    LaunchResult launch(const QString& program, const QStringList& args,
                        const QString& working_folder) override;
    QString clipboard_text() override;
    void set_clipboard_text(const QString& text) override;
    QSize screen_size_twips() override;
    double logical_dpi() override;
    QString default_html_viewer() override;
    QDateTime now() override;
    QString short_date(const QDateTime& t) override;
    QString short_time(const QDateTime& t) override;

    // Lists to act on: the answer is a button index, -1 for the close box.
    void answer_list(int answer);
    int choose_from_list(const ListQuestion& q) override;
    std::vector<ListQuestion> list_requests;

    // What was asked for.
    std::vector<Message> messages;
    std::vector<FileRequest> open_requests;
    std::vector<FileRequest> save_requests;
    std::vector<std::uint32_t> colour_requests;  // the initial colour passed
    std::vector<FontChoice> font_requests;       // the initial font passed
    std::vector<bool> print_requests;            // the selection_preset passed
    std::vector<int> help_topics;

    // What the print jobs received: plain text of each printed document, paragraph
    // separators as "\n".
    std::vector<QString> printed;
    int print_jobs_begun = 0;
    int print_jobs_ended = 0;
    int page_width = 12240;  // twips

    struct Launch {
        QString program;
        QStringList args;
        QString folder;
    };
    std::vector<Launch> launches;
    LaunchResult launch_result{true, ""};

    // Helper runs go to a real process of this program (or of helper_program, when a test
    // puts another there), as the real desktop's do.
    std::unique_ptr<HelperRun> start_helper(const QStringList& args, const QByteArray& input,
                                            HelperDone done) override;
    QString helper_program;
    std::vector<QStringList> helper_runs;  // the args of each

    // Runs once, the next time a message box or list dialog is shown, while it is open.
    std::function<void()> while_dialog_open;

    // The desktop's state, set freely by tests.
    QString clipboard;
    QSize screen{19200, 14400};  // twips
    double dpi = 96;
    QString viewer;
    QDateTime fixed_now;
    QLocale locale{QLocale::English, QLocale::UnitedStates};  // of the date and time texts

  private:
    struct PrinterAnswer {
        bool accept;
        bool selection_only;
    };
    std::deque<int> message_answers_;
    std::deque<std::optional<QString>> open_answers_;
    std::deque<std::optional<QString>> save_answers_;
    std::deque<std::optional<std::uint32_t>> colour_answers_;
    std::deque<std::optional<FontChoice>> font_answers_;
    std::deque<PrinterAnswer> printer_answers_;
    std::deque<int> list_answers_;
};

}  // namespace kalvane
