#pragma once
// Crash recovery: while a document has unsaved changes its text, with its encoding, line-end
// style and file name, is written to the recovery folder 2 s after the last change and at
// least every 30 s while typing goes on. A clean save or close removes it again; at start-up
// the files of copies that are gone are offered back.
//
// The one piece of work that does not wait for a command. A keystroke only notes the time. The
// text is copied in slices between window events, so that no copy-on-write snapshot of a
// large page is left for the next keystroke to detach; a worker thread makes the buffer ready
// beforehand (a fresh buffer's first touch of each page costs more than the copy) and writes
// the file.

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

class DocumentHost;
class Document;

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
// The header for body, the text as UTF-16, of the document doc describes, whose line-end
// table is the one of the text as last read or saved: it is lined up with body first, which
// reads every line, so this runs on the worker.
QByteArray recovery_header_for(RecoveredDocument doc, const QByteArray& body);
// nullopt when bytes are not a complete recovery file.
std::optional<RecoveredDocument> parse_recovery_file(const QByteArray& bytes);

class Recovery : public QObject {
    Q_OBJECT
  public:
    explicit Recovery(DocumentHost& host);
    ~Recovery() override;

    // A new document: its changes are watched from now on.
    void attach(Document* d);
    // Saved, or read again from its file: the recovery file goes.
    void document_clean(Document* d);
    void document_closed(Document* d);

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
    // The longest time one step of taking a text took, in ms: what a keystroke may wait.
    double longest_step_ms() const { return longest_step_ms_; }
    // Texts taken and handed to the writer so far.
    int texts_taken() const { return texts_taken_; }

  private:
    struct Doc {
        QPointer<Document> document;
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
        bool ready = false;  // its buffer arrived from the worker
        QByteArray body;
        qsizetype copied = 0;
        QMetaObject::Connection watch;
    };

    void note_change(Doc* d);
    void tick();
    void start_job(Doc* d);
    void buffer_ready(int serial, QByteArray buffer);
    void step();
    void end_job();
    Doc* find(Document* d) const;
    RecoveredDocument describe(const Document& d) const;
    void remove_file(Doc* d);

    DocumentHost& host_;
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
    bool frozen_ = false;
    double longest_step_ms_ = 0;
    int texts_taken_ = 0;
};

}  // namespace kalvane
