/*
 * Stands in for the user and the system in window tests. A dialog call records its request and
 * then takes the front answer of its own queue; when the queue is empty it fails the running test
 * and returns a cancelling value, so the calling code can carry on. Message boxes and lists also
 * run a one-time hook between those two steps. An accepted print dialog hands out a job that
 * reports back into the desktop's public fields. Tests queue answers first and call
 * verify_all_used last.
 */
#include "support/fake_desktop.h"

#include "platform/date_time_text.h"
#include "platform/helper_process.h"

#include <QDate>
#include <QTextDocument>
#include <QTime>
#include <QtTest>

namespace kalvane {

namespace {

// Moves the first answer out; copying an optional of a string out of the queue makes GCC's
// optimiser see members it thinks uninitialised.
template <typename T>
T take_front(std::deque<T>& queue) {
    // The queue must not be empty, as front() would then be undefined. The callers check that
    // first and report the unexpected dialog themselves.
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

// Marks the running test as failed but does not leave the calling function, so callers still have
// to return something. The recorded position is this helper's own, which is why the text has to
// name the dialog.
void fail(const QString& what) {
    QTest::qFail(what.toUtf8().constData(), __FILE__, __LINE__);
}

// The hook is emptied before it is called. If it opens another dialog it does not run again, and
// it can set a new hook for the next one.
void run_once(std::function<void()>& f) {
    if (f) {
        std::exchange(f, nullptr)();
    }
}

// Keeps its counts and texts in the desktop, because the job belongs to whoever asked for it and
// may be gone when the test looks. The desktop must outlive the job.
class FakePrintJob : public PrintJob {
  public:
    explicit FakePrintJob(FakeDesktop* desktop) : desktop_(desktop) {}
    int page_width_twips() const override { return desktop_->page_width; }
    bool begin() override {
        ++desktop_->print_jobs_begun;
        return true;
    }
    bool print(const QTextDocument& content) override {
        QString text = content.toPlainText();
        text.replace(QChar(0x2029), QLatin1Char('\n'));
        // U+2028 is a line break inside a paragraph. It becomes "\n" too, so tests can compare
        // with ordinary strings.
        text.replace(QChar(0x2028), QLatin1Char('\n'));
        desktop_->printed.push_back(text);
        return true;
    }
    bool end() override {
        ++desktop_->print_jobs_ended;
        return true;
    }

  private:
    FakeDesktop* desktop_;
};

}  // namespace

// The clock starts at a fixed moment, 10:16 on 5 March 1997, so that texts with a date or time in
// them are the same on every run.
FakeDesktop::FakeDesktop()
    : helper_program(QStringLiteral(KALVANE_PROGRAM)),
      fixed_now(QDate(1997, 3, 5), QTime(10, 16, 0)) {}

// Answers left over are not reported here, only by a call to verify_all_used.
FakeDesktop::~FakeDesktop() = default;

// Each kind of dialog has its own queue, so the order between, say, a message box and a file
// dialog is not checked.
void FakeDesktop::answer_message(int answer) {
    message_answers_.push_back(answer);
}
// An empty optional stands for a cancelled dialog.
void FakeDesktop::answer_open(std::optional<QString> path) {
    open_answers_.push_back(path);
}
void FakeDesktop::answer_save(std::optional<QString> path) {
    save_answers_.push_back(path);
}
void FakeDesktop::answer_colour(std::optional<std::uint32_t> colour) {
    colour_answers_.push_back(colour);
}
void FakeDesktop::answer_font(std::optional<FontChoice> font) {
    font_answers_.push_back(font);
}
void FakeDesktop::answer_printer(bool accept, bool selection_only) {
    printer_answers_.push_back({accept, selection_only});
}

// Collects the leftovers of every queue and fails once with the whole list. The queues are left as
// they are, so a second call would report the same answers again.
void FakeDesktop::verify_all_used() {
    QStringList left;
    for (int a : message_answers_)
        left << QStringLiteral("message answer %1").arg(a);
    for (const auto& a : open_answers_)
        left << QStringLiteral("open answer %1").arg(a.value_or(QStringLiteral("<cancel>")));
    for (const auto& a : save_answers_)
        left << QStringLiteral("save answer %1").arg(a.value_or(QStringLiteral("<cancel>")));
    if (!colour_answers_.empty())
        left << QStringLiteral("%1 colour answer(s)").arg(colour_answers_.size());
    if (!font_answers_.empty())
        left << QStringLiteral("%1 font answer(s)").arg(font_answers_.size());
    if (!printer_answers_.empty())
        left << QStringLiteral("%1 printer answer(s)").arg(printer_answers_.size());
    for (int a : list_answers_)
        left << QStringLiteral("list answer %1").arg(a);
    if (!left.isEmpty())
        fail(QStringLiteral("unused scripted answers: ") + left.join(QStringLiteral(", ")));
}

void FakeDesktop::answer_list(int answer) {
    list_answers_.push_back(answer);
}

int FakeDesktop::choose_from_list(const ListQuestion& q) {
    // The request is recorded before the hook runs, so the hook can inspect it. The queue is
    // tested after the hook, so the hook can also supply the answer.
    list_requests.push_back(q);
    run_once(while_dialog_open);
    if (list_answers_.empty()) {
        fail(QStringLiteral("unexpected list dialog: ") + q.title);
        return -1;
    }
    const int answer = list_answers_.front();
    list_answers_.pop_front();
    return answer;
}

int FakeDesktop::message(const Message& m) {
    messages.push_back(m);
    run_once(while_dialog_open);
    if (message_answers_.empty()) {
        fail(QStringLiteral("unexpected message box: ") + m.text);
        return kCancel;
    }
    int answer = message_answers_.front();
    message_answers_.pop_front();
    return answer;
}

std::optional<QString> FakeDesktop::open_file(const FileRequest& r) {
    open_requests.push_back(r);
    if (open_answers_.empty()) {
        fail(QStringLiteral("unexpected open dialog: ") + r.title);
        return std::nullopt;
    }
    return take_front(open_answers_);
}

std::optional<QString> FakeDesktop::save_file(const FileRequest& r) {
    save_requests.push_back(r);
    if (save_answers_.empty()) {
        fail(QStringLiteral("unexpected save dialog: ") + r.title);
        return std::nullopt;
    }
    return take_front(save_answers_);
}

std::optional<std::uint32_t> FakeDesktop::choose_colour(std::uint32_t initial) {
    colour_requests.push_back(initial);
    if (colour_answers_.empty()) {
        fail(QStringLiteral("unexpected colour dialog"));
        return std::nullopt;
    }
    return take_front(colour_answers_);
}

std::optional<FontChoice> FakeDesktop::choose_font(const FontChoice& initial) {
    font_requests.push_back(initial);
    if (font_answers_.empty()) {
        fail(QStringLiteral("unexpected font dialog"));
        return std::nullopt;
    }
    return take_front(font_answers_);
}

PrintChoice FakeDesktop::choose_printer(bool selection_preset) {
    print_requests.push_back(selection_preset);
    if (printer_answers_.empty()) {
        fail(QStringLiteral("unexpected print dialog"));
        return {};
    }
    PrinterAnswer answer = printer_answers_.front();
    printer_answers_.pop_front();
    PrintChoice choice;
    // A refused dialog returns a choice without a job, and the queued selection_only value is then
    // ignored.
    if (answer.accept) {
        choice.job = std::make_unique<FakePrintJob>(this);
        choice.selection_only = answer.selection_only;
    }
    return choice;
}

void FakeDesktop::show_help(int topic) {
    help_topics.push_back(topic);
}

LaunchResult FakeDesktop::launch(const QString& program, const QStringList& args,
                                 const QString& working_folder) {
    // Nothing is started. Every launch returns launch_result, which a test changes to play a
    // failure.
    launches.push_back({program, args, working_folder});
    return launch_result;
}

std::unique_ptr<HelperRun> FakeDesktop::start_helper(const QStringList& args,
                                                     const QByteArray& input, HelperDone done) {
    // Only the arguments are recorded. The input and the callback go straight to the real process.
    helper_runs.push_back(args);
    return start_helper_process(helper_program, args, input, std::move(done));
}

QString FakeDesktop::clipboard_text() {
    return clipboard;
}
// The clipboard is a plain string, so tests leave the system's clipboard alone and do not disturb
// each other through it.
void FakeDesktop::set_clipboard_text(const QString& text) {
    clipboard = text;
}
QSize FakeDesktop::screen_size_twips() {
    return screen;
}
double FakeDesktop::logical_dpi() {
    return dpi;
}
QString FakeDesktop::default_html_viewer() {
    return viewer;
}
QDateTime FakeDesktop::now() {
    return fixed_now;
}

// The real formatting in a fixed locale, so that tests see what a real run writes.
QString FakeDesktop::short_date(const QDateTime& t) {
    return short_date_text(locale, t.date());
}

QString FakeDesktop::short_time(const QDateTime& t) {
    return short_time_text(locale, t.time());
}

}  // namespace kalvane
