/*
 * Writes copies of changed documents to a recovery folder and offers those left behind at a later
 * start. An edit marks its document pending; tick picks one that is due and start_job has a worker
 * prepare buffers. step then copies the text piece by piece between events, while patch carries
 * new edits into the part already copied, and a worker writes the result. There is one job at a
 * time, and the pool's single thread runs writes and removals in the order they were queued. Job
 * and document records are touched on the object's own thread alone; workers report back through
 * queued calls.
 */
#include "documents/recovery.h"

#include <QScopeGuard>
#include <QTextDocument>
#include <algorithm>

#include "documents/child.h"
#include "documents/document.h"
#include "documents/document_host.h"
#include "documents/paths.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"
#include "platform/file_system.h"

namespace kalvane {

namespace {

// Room a piece's buffer has beyond its characters, so that typing into it seldom grows it.
constexpr qsizetype kPieceSlack = 1 << 12;
// A piece that edits made this many times its size is cut again, so that patching one stays
// short.
constexpr qsizetype kPieceGrowth = 4;

QString recovery_folder_of(FileSystem& fs) {
    // Without a state folder the result stays empty, rather than becoming "/recovery" at the root
    // of the file system.
    const QString state = fs.state_folder();
    return state.isEmpty() ? QString() : state + QStringLiteral("/recovery");
}

void append_body(QByteArray* body, QStringView text) {
    body->append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArrayView bytes_of(QStringView text) {
    // A view, not a copy: text has to outlive its use. Sizes double because a UTF-16 unit takes
    // two bytes.
    return QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Ahead of the copy: what starting it later than every longest_ms would leave unwritten.
qint64 lead_of(int longest_ms) {
    // A tenth of the limit, at most two seconds: 5000 gives 500, and 60000 gives 2000.
    return std::min(2000, longest_ms / 10);
}

}  // namespace

QString recovery_failing_text(const QString& reason) {
    return QStringLiteral("Unable to write recovery copies (%1)").arg(reason);
}

// Builds the text part of a recovery file: a signature line, "key=value" lines and an empty line,
// after which the raw UTF-16 text follows. Names are percent-encoded so that a line break in one
// cannot end its line early. chars counts UTF-16 units and lets the parser notice a file cut
// short.
QByteArray recovery_header(const RecoveredDocument& doc, qsizetype chars) {
    QByteArray h = "KALVANE-RECOVERY 1\n";
    h += "name=" + doc.filename.toUtf8().toPercentEncoding() + '\n';
    h += "noname=" + QByteArray(doc.noname ? "1" : "0") + '\n';
    h += "encoding=" + QByteArray::number(int(doc.format.encoding)) + '\n';
    h += "bom=" + QByteArray(doc.format.bom ? "1" : "0") + '\n';
    h += "line_end=" + QByteArray::number(int(doc.format.line_end)) + '\n';
    h += "charset=" + doc.format.charset.toUtf8().toPercentEncoding() + '\n';
    if (doc.stamp) {
        const FileSystem::FileStamp& s = *doc.stamp;
        // Written ahead of "link", which the parser accepts only once it has a stamp to put it in.
        h += "stamp=" + QByteArray::number(s.exists ? 1 : 0) + ' ' + QByteArray::number(s.size) +
             ' ' + QByteArray::number(s.mtime_ns) + ' ' + QByteArray::number(s.device) + ' ' +
             QByteArray::number(s.inode) + '\n';
        h += "link=" + s.link.toUtf8().toPercentEncoding() + '\n';
    }
    if (doc.format.line_ends) {
        // Runs of one style: "style:count,...".
        h += "line_ends=";
        const std::vector<LineEnd>& styles = doc.format.line_ends->styles();
        // Three breaks of style 0 followed by two of style 1 become "0:3,1:2".
        for (std::size_t k = 0; k < styles.size();) {
            std::size_t e = k;
            while (e < styles.size() && styles[e] == styles[k]) {
                ++e;
            }
            h += (k > 0 ? "," : "") + QByteArray::number(int(styles[k])) + ':' +
                 QByteArray::number(qulonglong(e - k));
            k = e;
        }
        h += '\n';
    }
    h += "chars=" + QByteArray::number(chars) + "\n\n";
    return h;
}

// doc comes by value because its line-end table is rebuilt here to fit the copied text, without
// touching the document's own. This runs on a worker when a job writes its copy, and on the
// caller's thread from write_all_now.
QByteArray recovery_header_for(RecoveredDocument doc, const std::vector<QByteArray>& pieces) {
    qsizetype bytes = 0;
    for (const QByteArray& piece : pieces) {
        bytes += piece.size();
    }
    if (doc.format.line_ends) {
        // Only a page of several styles needs its text in one piece, to line its lines up.
        QByteArray body = pieces.size() == 1 ? pieces.front() : QByteArray();
        if (pieces.size() != 1) {
            body.reserve(bytes);
            for (const QByteArray& piece : pieces) {
                body += piece;
            }
        }
        const QStringView text(reinterpret_cast<const char16_t*>(body.constData()),
                               body.size() / 2);
        LineKeys keys = LineKeys::of(text);
        // Asked with the copy's own keys, so that the styles match the breaks of the text being
        // written; the parser drops them when their number differs from its count of breaks.
        std::vector<LineEnd> styles = doc.format.line_ends->styles_for(keys, doc.format.line_end);
        doc.format.line_ends =
            LineEndTable::make(std::move(keys), std::move(styles), doc.format.line_end);
    }
    return recovery_header(doc, bytes / 2);
}

// Reads back what recovery_header and the text after it make up. A wrong signature, a missing
// empty line or a text of the wrong length gives nullopt; unknown keys are skipped, and absent
// ones other than chars leave their defaults.
std::optional<RecoveredDocument> parse_recovery_file(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf("\n\n");
    if (!bytes.startsWith("KALVANE-RECOVERY 1\n") || end < 0) {
        return std::nullopt;
    }
    RecoveredDocument doc;
    qsizetype chars = -1;
    std::vector<LineEnd> styles;
    for (const QByteArray& line : bytes.left(end).split('\n').mid(1)) {
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        if (key == "name") {
            doc.filename = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        } else if (key == "noname") {
            doc.noname = value == "1";
        } else if (key == "encoding") {
            // A number outside the enumeration is pulled to its nearest end, so the cast yields a
            // value within its range.
            doc.format.encoding = Encoding(std::clamp(value.toInt(), 0, int(Encoding::Declared)));
        } else if (key == "bom") {
            doc.format.bom = value == "1";
        } else if (key == "line_end") {
            doc.format.line_end = LineEnd(std::clamp(value.toInt(), 0, int(LineEnd::Cr)));
        } else if (key == "charset") {
            doc.format.charset = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        } else if (key == "line_ends") {
            for (const QByteArray& run : value.split(',')) {
                const qsizetype colon = run.indexOf(':');
                const int style = run.left(colon).toInt();
                const qsizetype count = run.mid(colon + 1).toLongLong();
                // One bad run discards all styles but not the document. The bound on count keeps a
                // damaged number from filling memory, as a text cannot have more breaks than the
                // file has bytes.
                if (colon < 0 || style < 0 || style > int(LineEnd::Cr) || count <= 0 ||
                    count > bytes.size()) {
                    styles.clear();
                    break;
                }
                styles.insert(styles.end(), std::size_t(count), LineEnd(style));
            }
        } else if (key == "chars") {
            chars = value.toLongLong();
        } else if (key == "stamp") {
            const QList<QByteArray> f = value.split(' ');
            if (f.size() == 5) {
                FileSystem::FileStamp s = doc.stamp.value_or(FileSystem::FileStamp());
                s.exists = f[0] == "1";
                s.size = f[1].toLongLong();
                s.mtime_ns = f[2].toLongLong();
                s.device = f[3].toULongLong();
                s.inode = f[4].toULongLong();
                doc.stamp = s;
            }
        } else if (key == "link" && doc.stamp) {
            doc.stamp->link = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
    }
    const qsizetype start = end + 2;
    // The text must fill the rest of the file exactly: chars=10 needs 20 bytes after the empty
    // line.
    if (chars < 0 || bytes.size() - start != chars * 2) {
        return std::nullopt;
    }
    doc.text = QString(reinterpret_cast<const QChar*>(bytes.constData() + start), chars);
    // Styles that do not fit the text are not its own: its breaks take the main style.
    if (!styles.empty() && qsizetype(styles.size()) == doc.text.count(u'\n')) {
        doc.format.line_ends =
            LineEndTable::make(LineKeys::of(doc.text), std::move(styles), doc.format.line_end);
    }
    return doc;
}

Recovery::Recovery(DocumentHost& host)
    : host_(host), folder_(recovery_folder_of(host.file_system())) {
    // One thread makes the order of queueing the order of execution, which remove_file relies on
    // to delete a file after a write still waiting.
    pool_.setMaxThreadCount(1);
    clock_.start();
    tick_.setInterval(250);
    connect(&tick_, &QTimer::timeout, this, &Recovery::tick);
    step_.setSingleShot(true);
    // A zero interval fires when the event loop comes round again, which lets input in between two
    // pieces.
    step_.setInterval(0);
    connect(&step_, &QTimer::timeout, this, &Recovery::step);
}

Recovery::~Recovery() {
    end_job();
    // Workers use this to post their results, so none may still run when the object goes. Calls
    // already posted are dropped by Qt along with their receiver.
    pool_.waitForDone();
}

void Recovery::set_timing(int idle_ms, int longest_ms) {
    idle_ms_ = idle_ms;
    longest_ms_ = longest_ms;
    // Polls at least as often as the idle time, within 1 to 250 ms: an idle_ms of 100 gives 100,
    // and 5000 gives 250.
    tick_.setInterval(std::max(1, std::min(idle_ms, 250)));
}

void Recovery::wait_for_writes() {
    pool_.waitForDone();
}

void Recovery::attach(Document* c) {
    auto d = std::make_unique<Doc>();
    d->document = c;
    d->number = next_number_++;
    // The address stays good while docs_ grows, since the vector holds pointers. The connection
    // below captures it, so document_closed disconnects before erasing.
    Doc* raw = d.get();
    docs_.push_back(std::move(d));
    raw->watch =
        connect(&c->editor(), &EditorBuffer::Change, this, [this, raw] { note_change(raw); });
}

// Runs at every keystroke: notes the time and nothing else.
void Recovery::note_change(Doc* d) {
    d->last_change = clock_.elapsed();
    // first_change keeps the time of the first edit not yet copied. Steady typing keeps moving
    // last_change, and this one still brings the copy about.
    if (!d->pending) {
        d->pending = true;
        d->first_change = d->last_change;
    }
    if (!tick_.isActive()) {
        tick_.start();
    }
}

Recovery::Doc* Recovery::find(Document* c) const {
    for (const auto& d : docs_) {
        if (d->document == c) {
            return d.get();
        }
    }
    return nullptr;
}

void Recovery::tick() {
    // With an idle time of 2000 and a limit of 30000, a copy starts after a two-second pause, or
    // 28 seconds into typing without one.
    const qint64 now = clock_.elapsed();
    bool waiting = false;
    for (const auto& d : docs_) {
        if (!d->pending || !d->document) {
            continue;
        }
        waiting = true;
        // Started a little early, the copy is written within longest_ms of the first change.
        if (!job_ && (now - d->last_change >= idle_ms_ ||
                      now - d->first_change >= longest_ms_ - lead_of(longest_ms_))) {
            start_job(d.get());
        }
    }
    // Nothing is left to watch; note_change and retry_later start the timer again.
    if (!waiting && !job_) {
        tick_.stop();
    }
}

RecoveredDocument Recovery::describe(const Document& c) const {
    RecoveredDocument r;
    r.filename = c.filename();
    r.noname = c.noname();
    r.format = c.file_format();
    if (!c.noname()) {
        r.stamp = c.loaded_stamp;
    }
    return r;
}

void Recovery::start_job(Doc* d) {
    if (frozen_) {
        d->pending = false;
        return;
    }
    // Without a path there is nowhere to write: the failure is reported and the document stays
    // pending for another try.
    if (folder_.path_of(d->number).isEmpty()) {
        report(false, folder_.failure());
        retry_later(d);
        return;
    }
    d->pending = false;
    job_ = std::make_unique<Job>();
    job_->doc = d;
    // buffer_ready compares this number, so buffers made for a job that has ended since are not
    // handed to its successor.
    job_->serial = next_serial_++;
    job_->started = clock_.elapsed();
    job_->watch =
        connect(&d->document->editor(), &EditorBuffer::TextSpliced, this,
                [this](int from, int removed, int added) { patch(from, removed, added); });
    // Buffers for the whole text and some typing, every page touched once on the worker.
    const qsizetype piece = piece_;
    // With pieces of 1000 characters, a text of 2500 gets 4 buffers: three for the text and one
    // for what is typed meanwhile.
    const qsizetype count = qsizetype(d->document->editor().length()) / piece + 2;
    const int serial = job_->serial;
    pool_.start([this, serial, count, piece] {
        std::vector<QByteArray> buffers;
        buffers.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i) {
            QByteArray buffer(piece * 2 + kPieceSlack, '\0');
            // Empties the buffer but keeps its room, so that appending a piece in step need not
            // allocate.
            buffer.resize(0);
            buffers.push_back(std::move(buffer));
        }
        QMetaObject::invokeMethod(
            this,
            [this, serial, buffers = std::move(buffers)]() mutable {
                buffer_ready(serial, std::move(buffers));
            },
            Qt::QueuedConnection);
    });
}

void Recovery::buffer_ready(int serial, std::vector<QByteArray> buffers) {
    if (!job_ || job_->serial != serial) {
        return;
    }
    job_->ready = true;
    job_->spare = std::move(buffers);
    step_.start();
}

// One piece per call, read around the editor's gap: a keystroke waits for one at most.
void Recovery::step() {
    if (!job_ || !job_->ready) {
        return;
    }
    QElapsedTimer took;
    took.start();
    const auto measure = qScopeGuard([&] {
        if (recording_steps_) {
            step_ms_.push_back(took.nsecsElapsed() / 1e6);
        }
    });
    Doc* d = job_->doc;
    // The document may have gone, or abandon may have been called, since this step was scheduled.
    if (!d->document || frozen_) {
        end_job();
        return;
    }
    Job& j = *job_;
    const EditorBuffer& e = d->document->editor();
    // Asked anew at each step, since edits change it; patch keeps copied in line with such edits.
    const qsizetype size = e.length();
    if (j.copied < size) {
        const qsizetype take = std::min(piece_, size - j.copied);
        QByteArray piece;
        // Once the prepared buffers are used up, a piece starts empty and allocates for itself.
        if (!j.spare.empty()) {
            piece = std::move(j.spare.back());
            j.spare.pop_back();
        }
        QString scratch;
        append_body(&piece, e.plain_view(j.copied, take, scratch));
        j.pieces.push_back(std::move(piece));
        j.copied += take;
        // Holds the character position where each piece stops, as in 1000, 2000, 2500; patch
        // searches it to find the piece an edit falls in.
        j.ends.push_back(j.copied);
        if (j.copied < size) {
            step_.start();
            return;
        }
    }
    // Every edit so far is in the copy.
    d->pending = false;
    const int number = d->number;
    const QString path = folder_.path_of(number);
    std::vector<QByteArray> pieces = std::move(j.pieces);
    // The header is made on the worker: a page of several line-end styles lines its breaks up
    // with the copied text there.
    pool_.start([this, path, doc = describe(*d->document), number, pieces = std::move(pieces)] {
        QString reason;
        const QByteArray head = recovery_header_for(doc, pieces);
        const bool ok = RecoveryFolder::write_atomically(path, head, pieces, &reason);
        // The result carries the document's number, not a pointer, because the document may be
        // closed before it arrives.
        QMetaObject::invokeMethod(
            this, [this, number, ok, reason] { write_done(number, ok, reason); },
            Qt::QueuedConnection);
    });
    // Set when the write is queued, not when it is done, so that a save in between still queues
    // the removal behind it.
    d->has_file = true;
    ++texts_taken_;
    last_copy_ms_ = double(clock_.elapsed() - j.started);
    end_job();
    // Looks at once for another document that is due instead of waiting for the timer.
    tick();
}

// Repeats an edit of the editor on the part already copied: at from, removed characters go and
// added ones come in. The editor must already hold the new text, since that is read from it.
// Positions count characters and the pieces hold bytes, hence the factors of two.
void Recovery::patch(int from, int removed, int added) {
    Job& j = *job_;
    if (from >= j.copied) {
        return;  // the copy reads it when it gets there
    }
    // The first piece that reaches past from, and from's place in it.
    size_t first =
        size_t(std::upper_bound(j.ends.begin(), j.ends.end(), qsizetype(from)) - j.ends.begin());
    // With ends at 1000 and 2000, an edit at 999 falls in piece 0 with start 0, and one at 1000 in
    // piece 1 with start 1000.
    const qsizetype start = first > 0 ? j.ends[first - 1] : 0;
    if (from + removed > j.copied) {
        // The edit reaches past the copy: take it up again from where the edit starts.
        j.pieces[first].truncate((from - start) * 2);
        // A piece cut to nothing is dropped as well. With ends at 1000 and 2000, removing 800 from
        // 1500 leaves piece 1 with 500 characters, and step goes on from 1500.
        const size_t kept = j.pieces[first].isEmpty() ? first : first + 1;
        j.pieces.resize(kept);
        j.ends.resize(kept);
        if (kept > first) {
            j.ends[first] = from;
        }
        j.copied = from;
        return;
    }
    qsizetype left = removed;
    qsizetype offset = from - start;
    // offset counts in the first piece alone; later ones lose text from their beginning. With
    // pieces of 1000, removing 300 at 900 takes 100 from piece 0 and 200 from piece 1.
    for (size_t k = first; left > 0 && k < j.pieces.size(); ++k, offset = 0) {
        const qsizetype here = std::min(left, j.pieces[k].size() / 2 - offset);
        j.pieces[k].remove(offset * 2, here * 2);
        left -= here;
    }
    // The insertion goes into piece first even when the removal emptied it, which is why empty
    // pieces are erased afterwards and not in the loop above.
    if (added > 0) {
        QString scratch;
        j.pieces[first].insert(
            (from - start) * 2,
            bytes_of(job_->doc->document->editor().plain_view(from, added, scratch)));
    }
    // Pieces emptied go; one grown large is cut again.
    std::erase_if(j.pieces, [](const QByteArray& p) { return p.isEmpty(); });
    if (first < j.pieces.size() && j.pieces[first].size() / 2 > kPieceGrowth * piece_) {
        const QByteArray grown = std::move(j.pieces[first]);
        std::vector<QByteArray> cut;
        // With piece_ at 1000, a piece grown to 4500 becomes four of 1000 and one of 500.
        for (qsizetype at = 0; at < grown.size(); at += piece_ * 2) {
            cut.push_back(grown.mid(at, piece_ * 2));
        }
        j.pieces.erase(j.pieces.begin() + qsizetype(first));
        j.pieces.insert(j.pieces.begin() + qsizetype(first), cut.begin(), cut.end());
    }
    j.copied += added - removed;
    j.ends.resize(j.pieces.size());
    // Pieces before first did not change, so their ends still hold and the sums start from there.
    qsizetype end = first > 0 ? j.ends[first - 1] : 0;
    for (size_t k = first; k < j.pieces.size(); ++k) {
        end += j.pieces[k].size() / 2;
        j.ends[k] = end;
    }
}

void Recovery::end_job() {
    if (!job_) {
        return;
    }
    // Disconnected before the job goes, since patch uses job_ without checking it.
    disconnect(job_->watch);
    job_.reset();
    step_.stop();
}

// Makes the document wait as though it had just been edited; a first_change already pending is
// kept.
void Recovery::retry_later(Doc* d) {
    const qint64 now = clock_.elapsed();
    if (!d->pending) {
        d->pending = true;
        d->first_change = now;
    }
    d->last_change = now;
    if (!tick_.isActive()) {
        tick_.start();
    }
}

void Recovery::write_done(int number, bool ok, const QString& reason) {
    if (frozen_) {
        return;
    }
    if (!ok) {
        // A document closed in the meantime is not found, and nothing is retried for it.
        for (const auto& d : docs_) {
            if (d->number == number && d->document) {
                retry_later(d.get());
            }
        }
    }
    report(ok, reason);
}

void Recovery::report(bool ok, const QString& reason) {
    // True when nothing changed since the last report. A message appears when writing starts to
    // fail and when it works again, not at each further failure.
    if (ok == !failing_) {
        return;
    }
    failing_ = !ok;
    host_.show_status_message(ok ? QString::fromLatin1(kRecoveryWrittenAgain)
                                 : recovery_failing_text(reason));
}

void Recovery::remove_file(Doc* d) {
    d->pending = false;
    // A copy under way would bring the file back after its removal, so the job ends first.
    if (job_ && job_->doc == d) {
        end_job();
    }
    if (!d->has_file || frozen_) {
        return;
    }
    d->has_file = false;
    const QString path = folder_.path_of(d->number);
    // Queued behind any write of the same file, which therefore finishes before the file is
    // removed.
    pool_.start([path] { RecoveryFolder::remove(path); });
}

void Recovery::document_clean(Document* c) {
    if (Doc* d = find(c)) {
        remove_file(d);
    }
}

void Recovery::document_closed(Document* c) {
    Doc* d = find(c);
    if (!d) {
        return;
    }
    // Also ends a job that points to d, before d is erased below.
    remove_file(d);
    disconnect(d->watch);
    docs_.erase(std::find_if(docs_.begin(), docs_.end(),
                             [d](const std::unique_ptr<Doc>& p) { return p.get() == d; }));
}

// Writes the changed documents on the calling thread, without the timer or the pieces. The running
// job ends and queued writes finish first, so that an older copy cannot land on top of the one
// written here.
void Recovery::write_all_now() {
    if (frozen_) {
        return;
    }
    end_job();
    pool_.waitForDone();
    for (const auto& d : docs_) {
        Document* c = d->document;
        if (!c || (!c->datachanged() && !d->pending)) {
            continue;
        }
        const QString path = folder_.path_of(d->number);
        if (path.isEmpty()) {
            continue;
        }
        QByteArray body;
        append_body(&body, c->editor().Text());
        if (RecoveryFolder::write_atomically(path, recovery_header_for(describe(*c), {body}),
                                             {body})) {
            // Updated on success alone: after a failure pending keeps its value.
            d->has_file = true;
            d->pending = false;
        }
    }
}

void Recovery::abandon() {
    wait_for_writes();
    // Set after the queued writes are through. From then on start_job, remove_file, write_all_now
    // and write_done return without writing, removing or reporting.
    frozen_ = true;
    end_job();
    folder_.abandon();
}

void Recovery::offer_recovered() {
    if (folder_.folder().isEmpty()) {
        return;
    }
    folder_.tidy();
    const std::vector<RecoveryFolder::Found> found = folder_.orphans();
    struct Item {
        QString path;
        RecoveredDocument doc;
    };
    std::vector<Item> items;
    FileSystem& fs = host_.file_system();
    Desktop& desktop = host_.desktop();
    QStringList lines;
    for (const RecoveryFolder::Found& f : found) {
        FileSystem::ReadResult r = fs.read_regular(f.path);
        std::optional<RecoveredDocument> doc =
            r.error == FileSystem::ReadError::None ? parse_recovery_file(r.bytes) : std::nullopt;
        // A file that cannot be read or parsed is not listed, and neither answer below touches it
        // by its path.
        if (!doc) {
            continue;
        }
        lines << QStringLiteral("%1    %2 %3")
                     .arg(doc->filename, desktop.short_date(f.modified),
                          desktop.short_time(f.modified));
        // Comes after the line is made, because doc is moved from here.
        items.push_back({f.path, std::move(*doc)});
    }
    if (items.empty()) {
        return;
    }
    ListQuestion q;
    q.title = QStringLiteral("Recover Documents");
    q.text = QStringLiteral("Kalvane ended before these documents were saved. Recover them?");
    q.items = lines;
    q.buttons = {QStringLiteral("&Recover"), QStringLiteral("&Discard")};
    q.object_name = QStringLiteral("RecoveryDialog");
    const int answer = desktop.choose_from_list(q);
    // The answer is the button's position in q.buttons: 0 recovers, 1 discards.
    if (answer == 1) {
        for (const Item& item : items) {
            fs.remove(item.path);
        }
        folder_.tidy();
        return;
    }
    if (answer != 0) {
        return;  // later: they stay for the next start
    }
    for (const Item& item : items) {
        host_.new_document(true);
        Document& doc = host_.current_form()->document();
        Doc* d = find(&doc);
        // The file the text belongs to is the one known when the copy was written: a save asks
        // when the file changed since, or when its name has become a link.
        FileSystem::FileStamp seen;
        FileSystem::FileStamp loaded;
        if (!item.doc.noname) {
            doc.set_file(item.doc.filename);
            seen = fs.stamp(item.doc.filename);
            // A copy without a stamp takes the file's present one, so a save then sees no
            // difference unless the file changes later.
            loaded = item.doc.stamp.value_or(seen);
        }
        doc.fill(item.doc.text, item.doc.format, QByteArray(), loaded, seen);
        // Set after fill, since the recovered text is not in its own file yet and has to count as
        // unsaved.
        doc.set_datachanged(true);
        host_.do_status(true);
        // The old file stands in for this document's own until that is written.
        const QString own = d ? folder_.path_of(d->number) : QString();
        if (!own.isEmpty() && fs.rename(item.path, own)) {
            // From now on a save or close removes the renamed file as this document's copy. If the
            // rename fails, has_file stays false and the old file keeps its name.
            d->has_file = true;
        }
    }
    folder_.tidy();
}

}  // namespace kalvane
