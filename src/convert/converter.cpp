#include "convert/converter.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <memory>

#include "convert/conversions.h"
#include "convert/convert_host.h"
#include "convert/post_office.h"
#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "editor/plain_text_mirror.h"
#include "platform/file_system.h"
#include "platform/progress_window.h"
#include "rtf/rich_mime.h"
#include "tags/tag_engine.h"

namespace kalvane {

namespace {

// A conversion's hold on its document: notifications off and the editor hidden (its window
// shows "Processing ..."), then everything back and the progress window closed, however the
// conversion ends.
class Session {
  public:
    Session(ConvertHost& host, Document& c)
        : progress_(host.progress_window()), doc_(&c), quiet_(c) {
        c.editor().setVisible(false);
    }
    ~Session() {
        if (doc_) {
            doc_->editor().setVisible(true);
        }
        progress_.unload();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool alive() const { return !doc_.isNull(); }

  private:
    Progress& progress_;
    QPointer<Document> doc_;
    SuppressChanges quiet_;
};

// Lets window events through about every 30 ms by clock and shows the position reached; stops
// on Cancel, on the progress window's close box, and if the document went away.
class ProgressPacer : public Pacer {
  public:
    // offset: added to the positions reached, for a conversion of text that goes in there.
    ProgressPacer(Progress& progress, Document& c, const MsClock& clock, int offset = 0)
        : progress_(progress), doc_(&c), offset_(offset), clock_(clock), pump_(clock) {
        started_ = clock_();
    }
    bool cancelled(int pos) override {
        // A conversion over within 30 ms needs no pass through the event loop.
        if (clock_() - started_ < 30 || !pump_.pump()) {
            return false;
        }
        return doc_.isNull() || progress_.pbar_val(offset_ + pos);
    }

  private:
    Progress& progress_;
    QPointer<Document> doc_;
    int offset_;
    MsClock clock_;
    qint64 started_ = 0;
    EventPump pump_;
};

// Replaces [from, to) by text as one edit and selects it; true when the characters changed.
bool replace_range(EditorBuffer& ed, int from, int to, const QString& text) {
    bool same = false;
    {
        const QString old = ed.Text();
        same = to - from == text.size() && QStringView(old).sliced(from, to - from) == text;
    }
    ed.setSelStart(from);
    ed.setSelLength(to - from);
    ed.setSelText(text);
    ed.setSelStart(from);
    ed.setSelLength(int(text.size()));
    return !same;
}

// The frame of the conversions that work in place: one at a time, the document held by a
// Session with its undo snapshot taken, then body(editor, session), which returns whether it
// changed the characters; a document so changed is marked changed, and the focus goes back to
// the page.
template <class Body>
void run_in_place(ConvertHost& host, Document& c, const Body& body) {
    Progress& progress = host.progress_window();
    if (host.files_open() < 1 || progress.busy()) {
        return;
    }
    Progress::Busy busy(progress);
    QPointer<Document> doc(&c);
    bool changed = false;
    {
        Session session(host, c);
        host.undo_push();
        changed = body(c.editor(), session);
    }
    if (doc && changed) {
        host.document_changed(*doc);
    }
    host.test_refocus();
}

std::optional<DroppedContent> content_of(QByteArray bytes) {
    // Text with NUL characters in it is still text; the NULs go.
    std::optional<DroppedContent> content = read_dropped_file(bytes);
    if (!content) {
        bytes.replace('\0', QByteArray());
        content = read_dropped_file(bytes);
    }
    return content;
}

}  // namespace

Converter::Converter(ConvertHost& host) : host_(host) {
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    clock_ = [since] { return since->elapsed(); };
}

void Converter::set_clock(MsClock clock) {
    clock_ = std::move(clock);
}

void Converter::insert_and_select(Document& c, const std::function<void(QTextCursor&)>& insert) {
    // Hidden and quiet: the conversion that follows shows the result, and the caret's line
    // number is not worth laying out all that was inserted.
    EditorBuffer& ed = c.editor();
    const bool was_visible = ed.isVisible();
    const int s = ed.SelStart();
    int e = s;
    {
        const SuppressChanges quiet(c);
        ed.setVisible(false);
        ed.apply_edit(insert);
        // From the insertion point to the caret after what went in.
        e = ed.SelStart();
        ed.setSelStart(s);
        ed.setSelLength(e - s);
        ed.setVisible(was_visible);
    }
    if (e != s) {
        host_.document_changed(c);
    }
}

Converter::~Converter() {
    delete post_office_.data();
}

void Converter::register_commands(TagEngine& engine) {
    const auto on_document = [this](void (Converter::*run)(Document&)) {
        return [this, run] {
            if (Document* c = host_.active_document()) {
                (this->*run)(*c);
            }
        };
    };
    engine.register_command(QStringLiteral("!Tab_Table"), on_document(&Converter::tabs_to_table));
    engine.register_command(QStringLiteral("!Table_Tab"), on_document(&Converter::table_to_tabs));
    engine.register_command(QStringLiteral("!Text_HTML"), on_document(&Converter::text_to_html));
    engine.register_command(QStringLiteral("!Outline_HTML"),
                            on_document(&Converter::outline_to_html));
}

void Converter::convert(int kind, Document& c) {
    switch (kind) {
        case kToTable:
            tabs_to_table(c);
            break;
        case kToText:
            text_to_html(c);
            break;
        case kToOutline:
            outline_to_html(c);
            break;
        default:
            break;
    }
}

void Converter::tabs_to_table(Document& c) {
    run_in_place(host_, c, [&](EditorBuffer& ed, const Session& session) {
        Progress& progress = host_.progress_window();
        const int b = ed.SelStart();
        const int e = b + ed.SelLength();
        progress.pbar_setup(b, e, QStringLiteral("Converting Tabbed List to HTML Table"));
        ProgressPacer pacer(progress, c, clock_);
        const std::optional<TableText> result = tabs_to_table_text(ed, b, e, pacer);
        if (!result || result->table.isEmpty() || !session.alive()) {
            return false;
        }
        const bool changed = replace_range(ed, b, e, result->table);
        reset_formatting(ed);
        host_.set_table_columns_preset(result->columns);
        return changed;
    });
}

void Converter::table_to_tabs(Document& c) {
    run_in_place(host_, c, [&](EditorBuffer& ed, const Session& session) {
        Progress& progress = host_.progress_window();
        const int b = ed.SelStart();
        const int e = b + ed.SelLength();
        progress.pbar_setup(b, e, QStringLiteral("Converting HTML Table to Tabbed List"));
        ProgressPacer pacer(progress, c, clock_);
        const std::optional<QString> result = table_to_tabs_text(ed.Text(), b, e, pacer);
        if (!result || result->isEmpty() || !session.alive()) {
            return false;
        }
        const bool changed = replace_range(ed, b, e, *result);
        reset_formatting(ed);
        return changed;
    });
}

void Converter::text_to_html(Document& c) {
    run_in_place(host_, c, [&](EditorBuffer& ed, const Session& session) {
        Progress& progress = host_.progress_window();
        int a = ed.SelStart();
        int e = a + ed.SelLength();
        if (ed.SelLength() < 1) {
            a = 0;
            e = ed.length();
        }
        progress.pbar_setup(a, e, QStringLiteral("Converting Formatted Text to HTML Text"));
        ProgressPacer pacer(progress, c, clock_);
        const std::optional<QString> result = text_to_html_text(ed, a, e, pacer);
        if (!result || result->isEmpty() || !session.alive()) {
            return false;
        }
        const bool changed = replace_range(ed, a, e, *result);
        reset_formatting(ed);
        return changed;
    });
}

void Converter::outline_to_html(Document& c) {
    run_in_place(host_, c, [&](EditorBuffer& ed, const Session& session) {
        Progress& progress = host_.progress_window();
        const int b = ed.SelStart();
        const int e = b + ed.SelLength();
        progress.pbar_setup(b, e, QStringLiteral("Converting Outline to HTML Outline"));
        if (b >= e) {
            return false;
        }
        ProgressPacer pacer(progress, c, clock_);
        const std::optional<QString> result = outline_to_html_text(ed, b, e, pacer);
        if (!session.alive()) {
            return false;
        }
        // Also when cancelled: the selection is as it was.
        ed.setSelStart(b);
        ed.setSelLength(e - b);
        if (!result) {
            return false;
        }
        const bool changed = replace_range(ed, b, e, *result);
        reset_formatting(ed);
        return changed;
    });
}

void Converter::reset_formatting(EditorBuffer& ed) {
    const int start = ed.SelStart();
    const int length = ed.SelLength();
    const FontChoice f = host_.default_font();
    ed.setFont(f);
    // Face, size, bold, italic, underline, strike-through and left alignment over the whole
    // text in one pass, as the editor's formatting members would set them one after the
    // other; the colours stay.
    QTextCharFormat chars;
    chars.setFontFamilies({f.name});
    if (f.size > 0) {
        chars.setFontPointSize(f.size);
    }
    chars.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    chars.setFontItalic(f.italic);
    chars.setFontUnderline(f.underline);
    chars.setFontStrikeOut(f.strikethrough);
    QTextBlockFormat paragraphs;
    paragraphs.setAlignment(Qt::AlignLeft);
    ed.setSelStart(0);
    ed.setSelLength(ed.length());
    ed.apply_edit([&](QTextCursor& c) {
        c.mergeCharFormat(chars);
        c.mergeBlockFormat(paragraphs);
    });
    ed.setSelStart(start);
    ed.setSelLength(length);
}

void Converter::import_rtf(const QString& title, int kind) {
    if (host_.files_open() <= 0 || host_.progress_window().busy()) {
        return;
    }
    const QString path = host_.locate_file(
        title, QStringLiteral("Rich Text Format Files (*.rtf)|*.rtf"), QString(), false);
    if (path.isEmpty()) {
        return;
    }
    Document* c = host_.active_document();
    if (c == nullptr) {
        return;
    }
    FileSystem& fs = host_.file_system();
    FileSystem::ReadResult read = fs.read_regular(path);
    std::optional<DroppedContent> content;
    if (read.error == FileSystem::ReadError::None) {
        content = content_of(std::move(read.bytes));
    }
    if (!content) {
        host_.desktop().message(Message{unable_to_open(path, read_failure_reason(read)),
                                        QStringLiteral("File Error"), Icon::Information,
                                        Buttons::Ok});
        host_.test_refocus();
        return;
    }
    host_.undo_push();
    EditorBuffer& ed = c->editor();
    // The content goes in front of a selected text, which stays after it.
    ed.setSelLength(0);
    const double dpi = ed.dpi();
    const auto insert = [&](QTextCursor& cursor) { insert_dropped_content(*content, cursor, dpi); };
    // Read into a document of its own first, which reads its characters as the editor would.
    QTextDocument scratch;
    scratch.setUndoRedoEnabled(false);
    scratch.setDefaultFont(ed.document()->defaultFont());
    QTextCursor at(&scratch);
    insert(at);
    import_converted(*c, scratch, insert, kind);
}

void Converter::import_converted(Document& c, const QTextDocument& content,
                                 const std::function<void(QTextCursor&)>& insert, int kind) {
    Progress& progress = host_.progress_window();
    const int length = content.characterCount() - 1;
    if (length <= 0 || progress.busy() || kind < kToTable || kind > kToOutline) {
        // Nothing to read ahead of the editor: insert, then convert what the selection holds.
        insert_and_select(c, insert);
        convert(kind, c);
        return;
    }
    Progress::Busy busy(progress);
    QPointer<Document> doc(&c);
    bool changed = false;
    {
        Session session(host_, c);
        EditorBuffer& ed = c.editor();
        const int s = ed.SelStart();
        // The content as the editor's text would hold it, and the character that will follow
        // it there, which the conversions look at.
        RichText source{&content, PlainTextMirror::read(content, 0, length), ed.Font(), ed.dpi()};
        {
            const QString before = ed.Text();
            // The step that the conversion in the editor would take, with the content in it.
            host_.undo_push_snapshot(before.left(s) + source.text + before.mid(s), s, length);
            if (s < before.size()) {
                source.text += before[s];
            }
        }
        static const char* const kCaptions[] = {"Converting Tabbed List to HTML Table",
                                                "Converting Formatted Text to HTML Text",
                                                "Converting Outline to HTML Outline"};
        progress.pbar_setup(s, s + length, QString::fromLatin1(kCaptions[kind]));
        ProgressPacer pacer(progress, c, clock_, s);
        std::optional<QString> result;
        int columns = -1;
        if (kind == kToTable) {
            if (std::optional<TableText> t = tabs_to_table_text(source, 0, length, pacer)) {
                result = std::move(t->table);
                columns = t->columns;
            }
        } else if (kind == kToText) {
            result = text_to_html_text(source, 0, length, pacer);
        } else {
            result = outline_to_html_text(source, 0, length, pacer);
        }
        if (session.alive()) {
            // Cancelled, or a table with no row: the content goes in as it is, selected.
            const bool as_is = !result || (kind == kToTable && result->isEmpty());
            if (as_is) {
                ed.apply_edit(insert);
            } else {
                ed.setSelText(*result);
            }
            const int end = ed.SelStart();
            ed.setSelStart(s);
            ed.setSelLength(end - s);
            changed = end != s;
            if (!as_is) {
                reset_formatting(ed);
                if (columns >= 0) {
                    host_.set_table_columns_preset(columns);
                }
            }
        }
    }
    if (doc && changed) {
        host_.document_changed(*doc);
    }
    host_.test_refocus();
}

void Converter::Drop_Convert(int index) {
    if (!post_office_ || post_office_->drop_box().Text().isEmpty() ||
        host_.progress_window().busy()) {
        return;
    }
    if (host_.files_open() == 0) {
        host_.new_document(true);
    }
    Document* c = host_.active_document();
    if (host_.files_open() == 0 || c == nullptr) {
        return;
    }
    host_.undo_push();
    // The box's content with its formatting, every character as it stands (a write and a
    // read of RTF would lose a break at its end); what carries no format of its own takes
    // the document's base font.
    const QTextDocumentFragment dropped(post_office_->drop_box().document());
    insert_and_select(*c, [&dropped](QTextCursor& cursor) { cursor.insertFragment(dropped); });
    post_office_->drop_box().setText(QString());
    QPointer<Document> doc(c);
    convert(index, *c);
    if (doc) {
        doc->editor().SetFocus();
    }
}

void Converter::load_post_office() {
    if (!post_office_) {
        post_office_ = new DragDrop_Dialog(*this, host_, host_.frame());
    }
}

DragDrop_Dialog* Converter::post_office() const {
    return post_office_.data();
}

void Converter::open_post_office() {
    load_post_office();
    post_office_->drop_box().setFont(host_.default_font());
    post_office_->hello = true;
    post_office_->show();
    post_office_->raise();
    post_office_->activateWindow();
}

}  // namespace kalvane
