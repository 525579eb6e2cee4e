#pragma once
// Crash recovery: while a document has unsaved changes its text, with its encoding, line-end
// style and file name, is written to the recovery folder 2 s after the last change and at
// least every 30 s while typing goes on. A clean save or close removes it again; at start-up
// the files of copies that are gone are offered back.
//
// The one piece of work that does not wait for a command. A keystroke only notes the time. The
// text is copied in pieces between window events, read around the editor's gap (see
// PlainTextMirror) so that the copy never moves the text, and no copy-on-write snapshot of a
// large page is left for the next keystroke to detach. Edits made while a copy is under way
// are patched into the pieces already copied, so that steady typing never starts it over; a
// worker thread makes the pieces' buffers ready beforehand (a fresh buffer's first touch of
// each page costs more than the copy) and writes the file. A copy that cannot be written says
// so once in the status bar, and again once copies are written again.

#include <QByteArray>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "platform/recovery_folder.h"
#include "platform/text_codec.h"

namespace kalvane {

class Main;
class Child;

// The recovery file format: a header of "key=value" lines, an empty line, then the text as
// UTF-16 in little-endian order (which keeps every character, lone surrogates included). A
// page whose breaks are not all of its main style lists the style of every break, in runs.
struct RecoveredDocument {
    QString filename;
    bool noname = true;
    TextFormat format;  // with format.line_ends for text
    QString text;
    // The file as the document last loaded or saved it, when the copy was written; copies of
    // earlier versions do not say.
    std::optional<FileSystem::FileStamp> stamp;
};
QByteArray recovery_header(const RecoveredDocument& doc, qsizetype chars);
// The header for the text pieces hold (UTF-16, in order), of the document doc describes, whose
// line-end table is the one of the text as last read or saved: it is lined up with the text first,
// which reads every line, so this runs on the worker.
QByteArray recovery_header_for(RecoveredDocument doc, const std::vector<QByteArray>& pieces);
// nullopt when bytes are not a complete recovery file.
std::optional<RecoveredDocument> parse_recovery_file(const QByteArray& bytes);

// What the status bar says when a copy cannot be written, and once one is written again.
QString recovery_failing_text(const QString& reason);
inline const char* const kRecoveryWrittenAgain = "Recovery copies written again";

class Recovery : public QObject {
    Q_OBJECT
  public:
    explicit Recovery(Main& main);
    ~Recovery() override;

    // A new document window: its changes are watched from now on.
    void attach(Child* c);
    // Saved, or read again from its file: the recovery file goes.
    void document_clean(Child* c);
    void document_closed(Child* c);

    // Start-up: offers the documents of copies that are gone.
    void offer_recovered();
    // Writes every changed document now, on this thread (the session is ending).
    void write_all_now();
    // From now on nothing is written or removed (the program is ending, or for tests: as a
    // crash would leave it, the lock given up too).
    void freeze() { frozen_ = true; }
    void abandon();

    // For tests: the delays after the last change and while changes go on.
    void set_timing(int idle_ms, int longest_ms);
    // Waits until every queued write and removal is done.
    void wait_for_writes();
    QString folder() const { return folder_.folder(); }
    // For tests: characters per piece of a copy (one piece is copied per step).
    void set_piece(qsizetype chars) { piece_ = chars; }
    // For benchmarks: from now on, how long each step of taking a text takes, in ms (what a
    // keystroke may have to wait for).
    void record_steps() {
        step_ms_.clear();
        recording_steps_ = true;
    }
    const std::vector<double>& step_ms() const { return step_ms_; }
    // Texts taken and handed to the writer so far.
    int texts_taken() const { return texts_taken_; }
    // How long the last copy took from its start to its hand-over to the writer, in ms.
    double last_copy_ms() const { return last_copy_ms_; }

  private:
    struct Doc {
        QPointer<Child> child;
        int number = 0;
        bool pending = false;  // changed since its text was last taken
        qint64 first_change = 0;
        qint64 last_change = 0;
        bool has_file = false;
        QMetaObject::Connection watch;
    };
    struct Job {
        Doc* doc = nullptr;
        int serial = 0;
        qint64 started = 0;  // on clock_
        bool ready = false;  // its buffers arrived from the worker
        // The copy so far: [0, copied) of the text as it is now, in pieces of UTF-16; piece i
        // ends at ends[i].
        std::vector<QByteArray> pieces;
        std::vector<qsizetype> ends;
        qsizetype copied = 0;
        std::vector<QByteArray> spare;  // readied buffers for the pieces to come
        QMetaObject::Connection watch;
    };

    void note_change(Doc* d);
    void tick();
    void start_job(Doc* d);
    void buffer_ready(int serial, std::vector<QByteArray> buffers);
    void step();
    // An edit of the text while a copy is under way: what it changed in the part already
    // copied goes into the pieces.
    void patch(int from, int removed, int added);
    void end_job();
    // A write ended (on the worker) for the document numbered number.
    void write_done(int number, bool ok, const QString& reason);
    void retry_later(Doc* d);
    void report(bool ok, const QString& reason);
    Doc* find(Child* c) const;
    RecoveredDocument describe(const Child& c) const;
    void remove_file(Doc* d);

    Main& main_;
    RecoveryFolder folder_;
    QThreadPool pool_;
    QElapsedTimer clock_;
    QTimer tick_;
    QTimer step_;
    std::vector<std::unique_ptr<Doc>> docs_;
    std::unique_ptr<Job> job_;
    int next_number_ = 1;
    int next_serial_ = 1;
    int idle_ms_ = 2000;
    int longest_ms_ = 30000;
    // 64 Ki characters: a step copies one in a tenth of a millisecond or less, and patching
    // one moves little.
    qsizetype piece_ = qsizetype(1) << 16;
    bool frozen_ = false;
    bool failing_ = false;  // the last write failed, and the status bar said so
    bool recording_steps_ = false;
    std::vector<double> step_ms_;
    int texts_taken_ = 0;
    double last_copy_ms_ = 0;
};

}  // namespace kalvane
