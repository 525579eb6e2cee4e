/*
 * Carries out the commands that ask for a colour, a file, a table or a form and write the result
 * into the active document. For a file, check_autocopy first settles whether components are
 * copied, locate_file asks for the file and remembers its folder, and autocopy_file makes the
 * copy; links take the question and the copy after the pick, in link_target. An empty string means
 * the command was given up at any of these steps. A right click recognises what lies at the
 * cursor, selects it and starts the matching edit, or else opens the menu.
 */
#include "builders/builders.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVariant>

#include "builders/autocopy_dialog.h"
#include "builders/builder_host.h"
#include "builders/create_dialog.h"
#include "builders/form_dialog.h"
#include "builders/markup.h"
#include "builders/table_dialog.h"
#include "documents/document.h"
#include "documents/paths.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/progress_window.h"
#include "tags/float_menu.h"
#include "tags/tag_engine.h"

namespace kalvane {

namespace {

constexpr int kFloatMenuTopic = 110;

// Larger copies go in slices between window events, under the progress window.
constexpr qint64 kSlicedCopyBytes = qint64(64) << 20;

// Must name the same commands as the table in register_commands: the destructor withdraws by this
// list, and a name missing here would leave the engine with an action that holds a dead this.
const char* const kCommands[] = {"!NewDoc",     "!NewColor",  "!SelColor", "!NewTable",
                                 "!InputField", "!NewRow",    "!NewLink",  "!EditLink",
                                 "!NewImage",   "!EditImage", "!NewSound"};

// Sets the frame's help topic for as long as it lives.
class HelpTopic {
  public:
    // The old value is taken before the new one is set, so nested topics unwind in order. If there
    // was none, the invalid QVariant removes the property again.
    HelpTopic(QWidget* frame, int topic) : frame_(frame), old_(frame->property("HelpContextID")) {
        frame_->setProperty("HelpContextID", topic);
    }
    ~HelpTopic() { frame_->setProperty("HelpContextID", old_); }

  private:
    QWidget* frame_;
    QVariant old_;
};

// Mode 1 copies without further questions. Mode 2 copies too, but check_autocopy asks again for
// the next file; mode 3 asks again and does not copy, and mode 4 does neither.
bool copies_now(int mode) {
    return mode == 1 || mode == 2;
}

}  // namespace

Builders::Builders(BuilderHost& host) : host_(host) {}

Builders::~Builders() {
    // The engine may outlive this object; its commands must not reach it then.
    if (engine_) {
        for (const char* name : kCommands)
            engine_->register_command(QString::fromLatin1(name), {});
    }
    // The dialogs are children of the frame, so they could outlive this object, to which the
    // create dialog was given a reference.
    delete create_.data();
    delete table_.data();
    delete form_.data();
}

// Null while no document is open, so callers test it before use.
EditorBuffer* Builders::editor() {
    Document* d = host_.active_document();
    return d ? &d->editor() : nullptr;
}

Create_Dialog* Builders::create_dialog() const {
    return create_;
}
Table_Dialog* Builders::table_dialog() const {
    return table_;
}
Form_dialog* Builders::form_dialog() const {
    return form_;
}

void Builders::register_commands(TagEngine& engine) {
    // Kept so that the destructor can withdraw the commands.
    engine_ = &engine;
    const std::pair<const char*, std::function<void()>> table[] = {
        {"!NewDoc", [this] { show_create_dialog(); }},
        {"!NewColor", [this] { new_color(true); }},
        {"!SelColor", [this] { new_color(false); }},
        {"!NewTable", [this] { show_table_dialog(); }},
        {"!InputField", [this] { show_form_dialog(); }},
        {"!NewRow", [this] { do_newrow(); }},
        {"!NewLink", [this] { new_link(); }},
        {"!EditLink", [this] { edit_link(); }},
        {"!NewImage", [this] { new_image(); }},
        {"!EditImage", [this] { edit_image(); }},
        {"!NewSound", [this] { new_sound(); }},
    };
    for (const auto& [name, action] : table)
        engine.register_command(QString::fromLatin1(name), action);
}

// --- new document and colours ------------------------------------------------

void Builders::show_create_dialog() {
    // load() runs only for a newly made dialog; later calls bring the same one forward.
    if (!create_) {
        create_ = new Create_Dialog(host_, *this, host_.frame());
        create_->load();
    }
    create_->show();
    create_->raise();
    create_->activateWindow();
}

std::uint32_t Builders::get_color(std::uint32_t oc) {
    // The chooser starts from its own colour, not from oc. Only the new-document dialog asks
    // this way, and the palettes are out of its way already.
    const auto chosen = host_.desktop().choose_colour(0);
    // Without a choice the caller gets its own colour back.
    return chosen ? *chosen : oc;
}

bool Builders::select_color_value() {
    EditorBuffer* ed = editor();
    if (!ed)
        return false;
    const int start = ed->SelStart();
    // The search covers the selection as well as a bare cursor, and on success the selection
    // becomes exactly the colour text, ready to be overwritten.
    const Span run = colour_run(ed->Text(), start, start + ed->SelLength());
    // Only a run of the full length counts. Otherwise the selection collapses to its start, so
    // that what is written next is inserted there and replaces no selected text.
    if (run.length() != kColourTextLength) {
        ed->setSelStart(start);
        ed->setSelLength(0);
        return false;
    }
    ed->setSelStart(run.begin);
    ed->setSelLength(run.length());
    return true;
}

void Builders::new_color(bool new_tag) {
    const auto chosen =
        with_palettes_hidden(host_, [this] { return host_.desktop().choose_colour(0); });
    // The chooser comes before any change to the selection, so giving up leaves the editor as it
    // was.
    if (!chosen || !editor())
        return;
    // For a new tag the search is skipped, because it would move or collapse the selection the
    // template is to be applied to.
    const bool found = !new_tag && select_color_value();
    QString text = bgr_rgbstring(*chosen);
    if (new_tag) {
        host_.insert_template(QStringLiteral("<Font Color=") + text + QStringLiteral(">|</Font>"));
        return;
    }
    // With no colour at the cursor there is no attribute to fill in, so its name is written along
    // with the value.
    if (!found)
        text.prepend(QStringLiteral("Color ="));
    // The snapshot holds the text just before the colour is written, so one Undo takes back
    // exactly the colour.
    host_.undo_push();
    editor()->setSelText(text);
    host_.test_refocus();
}

// --- tables and form fields ----------------------------------------------------

void Builders::show_table_dialog() {
    // A table dialog that is still there is only brought forward, not loaded a second time.
    if (table_) {
        table_->raise();
        table_->activateWindow();
        return;
    }
    table_ = new Table_Dialog(host_, host_.frame());
    table_->load();
}

void Builders::show_form_dialog() {
    if (!form_)
        form_ = new Form_dialog(host_, host_.frame());
    form_->show();
    form_->raise();
    form_->activateWindow();
}

void Builders::do_newrow() {
    // The column count is the stored one of the last table built; the table around the cursor is
    // not looked at.
    host_.insert_template(table_row(*host_.builder_settings().TableCols));
}

// --- locating files, links, images and sounds --------------------------------

QString Builders::locate_file(const QString& t, const QString& f, const QString& p,
                              bool check_file) {
    // check_file switches on both the question here and the copy at the end. The link commands
    // pass false, because only link_target can tell whether the pick is a shortcut, which is not
    // copied.
    if (check_file && check_autocopy() == kCancel)
        return QString();
    FileRequest r;
    r.title = t;
    r.filter = f;
    // Callers append a slash to their stored folder, so a folder not yet set arrives as "/". It
    // then falls back to the folder of the last pick, or to the home folder before the first one.
    if (p.isEmpty() || p == QLatin1String("/") || p == QLatin1String("\\")) {
        r.start_folder = located_path.isEmpty() ? host_.file_system().home_folder() : located_path;
    } else {
        r.preset_name = name_of(p);
        r.start_folder = path_of(p);
    }
    const auto chosen = with_palettes_hidden(host_, [&] { return host_.desktop().open_file(r); });
    if (!chosen || chosen->isEmpty())
        return QString();
    QString result = *chosen;
    // Taken before the copy, which may turn the result into a bare name without a folder. Callers
    // store located_path as the folder for this kind of file.
    located_path = path_of(result);
    // The mode is read only now, so an answer just given to the auto-copy question already applies
    // to this file.
    Document* c = host_.active_document();
    if (host_.files_open() > 0 && check_file && c && copies_now(c->autocopy()))
        result = autocopy_file(result);
    return result;
}

QString Builders::read_shortcut(const QString& path) {
    // Only the head of the file is read. A file that cannot be read or holds no address yields its
    // own path, which link_target takes as the sign of a plain file.
    const auto head = host_.file_system().read_head(path, kShortcutReadLimit);
    const QString address = head ? shortcut_address(*head) : QString();
    return address.isEmpty() ? path : address;
}

QString Builders::link_target(const QString& url) {
    // An address from a shortcut is used as it is, with neither question nor copy.
    QString target = read_shortcut(url);
    if (target == url) {
        // A plain file: the link refers to the file itself, or to its copy.
        if (check_autocopy() == kCancel)
            return QString();
        Document* c = host_.active_document();
        if (host_.files_open() > 0 && c && copies_now(c->autocopy()))
            target = autocopy_file(target);
    }
    return target;
}

void Builders::new_link() {
    // A reference to the frame's stored value: assigning to it below changes the preference
    // itself.
    QString& folder = *host_.builder_settings().deflnkdir;
    const QString url = locate_file(QStringLiteral("Select New URL File"),
                                    QString::fromLatin1(kUrlFilter), folder + u'/', false);
    if (url.isEmpty())
        return;
    // The folder is remembered even if the auto-copy question is then cancelled.
    folder = located_path;
    const QString target = link_target(url);
    if (target.isEmpty())
        return;
    host_.insert_template(link_markup(target));
}

void Builders::new_image() {
    QString& folder = *host_.builder_settings().defgrfdir;
    // The result is the full path of the pick or, when the document copies its components, the
    // bare lower-case name in its folder.
    const QString path = locate_file(QStringLiteral("Select New Graphic Image"),
                                     QString::fromLatin1(kGraphicFilter), folder + u'/', true);
    if (path.isEmpty())
        return;
    folder = located_path;
    host_.insert_template(image_markup(Revise_filename(path)));
}

void Builders::new_sound() {
    QString& folder = *host_.builder_settings().defsnddir;
    const QString path = locate_file(QStringLiteral("Select New Sound File"),
                                     QString::fromLatin1(kSoundFilter), folder + u'/', true);
    if (path.isEmpty())
        return;
    folder = located_path;
    host_.insert_template(sound_markup(Revise_filename(path)));
}

// --- auto copy ----------------------------------------------------------------

int Builders::check_autocopy() {
    // Returns 1 when the document has a folder and its mode is settled, 0 when there is no
    // document or it stays unsaved, kNo when saving was declined, and kCancel to give up. The
    // callers here test only for kCancel; every other result lets the command go on.
    Document* c = host_.active_document();
    if (host_.files_open() <= 0 || !c)
        return 0;
    int result = 1;
    if (c->pathname().isEmpty()) {
        HelpTopic topic(host_.frame(), autocopy_dialog::kHelpTopic);
        // The offer to save is made once for each document. After that an unsaved document gives
        // 0, and its files are referred to where they are.
        if (!c->notified_about_autocopy()) {
            Message m;
            m.text = QStringLiteral(
                         "It is good practice to save your file before attaching other files to "
                         "it.") +
                     QStringLiteral("\n\r") + QStringLiteral("Do you want to save your file now?");
            m.title = QStringLiteral("File not saved");
            m.icon = Icon::Question;
            m.buttons = Buttons::YesNoCancel;
            m.help_topic = autocopy_dialog::kHelpTopic;
            const int answer =
                with_palettes_hidden(host_, [&] { return host_.desktop().message(m); });
            // A save that did not happen gives 0, which skips the auto-copy question but not the
            // command.
            if (answer == kYes)
                result = host_.save_document_as(false) ? 1 : 0;
            else if (answer == kNo)
                result = kNo;
            else
                result = kCancel;
            // Set after any answer, Cancel included, so the next file is picked without this
            // question.
            c->set_notified_about_autocopy(true);
        } else {
            result = 0;
        }
    }
    const int mode = c->autocopy();
    // Modes 1 and 4 are lasting answers and are not asked about again; 0, 2 and 3 bring up the
    // dialog for each file.
    if (result == 1 && (mode == 0 || mode == 2 || mode == 3)) {
        with_palettes_hidden(host_, [&] {
            // The path is read here, after a possible save, so the dialog gets the folder just
            // chosen. The answer arrives in dialog_resp.
            autocopy_dialog question(c->pathname(), &dialog_resp, host_.frame());
            question.on_help = [this](int topic) { host_.help_launch(topic); };
            question.exec();
        });
        // Cancelling leaves the document's mode as it was, so the question returns with the next
        // file.
        if (dialog_resp == -1)
            result = kCancel;
        else
            c->set_autocopy(dialog_resp);
    }
    return result;
}

QString Builders::autocopy_file(const QString& path) {
    // The copy gets a lower-case name: Logo.PNG picked for a document in /site becomes
    // /site/logo.png, and the markup receives logo.png.
    const QString name = name_of(path).toLower();
    Document* c = host_.active_document();
    // A document without a folder has nowhere to take a copy; it refers to the file itself.
    if (!c || c->pathname().isEmpty())
        return path;
    FileSystem& fs = host_.file_system();
    const QString target = c->pathname() + u'/' + name;
    // A link of that name, dangling or not, is replaced by the copy, never written through.
    const QString link = fs.stamp(target).link;
    bool copy = true;
    if (fs.exists(target) || !link.isEmpty()) {
        // Equal size and equal time to the whole second pass for the same file, so picking a
        // component again neither asks nor copies. Fractions of a second are ignored, since file
        // systems keep them with differing precision.
        const bool same =
            fs.exists(target) && fs.size(target) == fs.size(path) &&
            fs.modified(target).toSecsSinceEpoch() == fs.modified(path).toSecsSinceEpoch();
        if (same) {
            copy = false;
        } else {
            Message m;
            m.text = QStringLiteral("This is a new file with the same name\r\n") +
                     (link.isEmpty()
                          ? QStringLiteral("as one in your working directory. OK to Auto Copy?")
                          : QStringLiteral("as a link in your working directory, to ") + link +
                                QStringLiteral(".\r\nOK to Auto Copy, replacing the link?"));
            m.title = QStringLiteral("Source and Destination Files have the Same Name");
            m.icon = Icon::Question;
            m.buttons = Buttons::YesNoCancel;
            // No and Cancel both keep what is there, and the name is still returned, so the markup
            // then refers to the existing file.
            copy = with_palettes_hidden(host_, [&] { return host_.desktop().message(m); }) == kYes;
        }
    }
    if (copy) {
        QString reason;
        bool stopped = false;
        bool copied = false;
        if (fs.size(path) > kSlicedCopyBytes) {
            Progress& progress = host_.progress_window();
            const Progress::Busy busy(progress);
            constexpr int kSteps = 1000;
            progress.pbar_setup(0, kSteps, QStringLiteral("Copying ") + name_of(path));
            EventPump pump;
            // The callback runs between slices: it lets window events through first, then updates
            // the bar, and returning false ends the copy.
            copied = fs.copy_file(path, target, &reason, [&](qint64 done, qint64 total) {
                pump.pump();
                // Scaled to 1000 steps in 64 bits: 50 MB of 200 MB gives 250. The max keeps a
                // total of 0 from being a divisor.
                stopped = progress.pbar_val(int(done * kSteps / std::max<qint64>(total, 1)));
                return !stopped;
            });
            progress.unload();
        } else {
            copied = fs.copy_file(path, target, &reason);
        }
        // Tested before the failure below, so stopping the copy on purpose shows no error message;
        // the empty result ends the command.
        if (stopped)
            return QString();
        if (!copied) {
            Message m;
            m.text = QStringLiteral("Unable to copy ") + path + QStringLiteral(" to ") + target +
                     QStringLiteral(": ") + reason;
            m.title = QStringLiteral("File Error");
            m.icon = Icon::Exclamation;
            m.buttons = Buttons::Ok;
            with_palettes_hidden(host_, [&] { return host_.desktop().message(m); });
        }
    }
    return name;
}

// --- editing under the cursor -------------------------------------------------

void Builders::process_rightclick(int button, int, double, double) {
    if (button != 2)
        return;
    EditorBuffer* ed = editor();
    if (!ed)
        return;
    // With text selected the click goes straight to the menu, which can then act on that
    // selection.
    if (ed->SelLength() == 0) {
        // Colours are tried first. On failure the cursor stays where it was, so the search for a
        // quoted value starts from the same place.
        if (select_color_value()) {
            new_color(false);
            return;
        }
        // Leaves the value selected; for a value of no known kind the menu opens with that
        // selection in place.
        const QString v = select_quoted_value();
        if (!v.isEmpty()) {
            switch (classify_value(v)) {
                case ValueKind::Link:
                    edit_link();
                    return;
                case ValueKind::Image:
                    edit_image();
                    return;
                case ValueKind::Sound:
                    change_sound();
                    return;
                case ValueKind::Page:
                    change_html_link();
                    return;
                case ValueKind::Other:
                    break;
            }
        }
    }
    launch_menu();
}

void Builders::editor_right_click(EditorBuffer& editor, int button, int shift, int x, int y) {
    // A right click does not leave the caret under the pointer by itself here, so it is moved
    // there before anything is looked up. An existing selection is kept.
    if (button == 2 && editor.SelLength() == 0) {
        const int pos = editor.offset_at(QPoint(editor.twips_to_px(x), editor.twips_to_px(y)));
        editor.setSelStart(pos);
        editor.setSelLength(0);
    }
    // No fixed position: the menu opens at the mouse pointer.
    menu_at_.reset();
    process_rightclick(button, shift, x, y);
}

void Builders::keyboard_menu(EditorBuffer& editor) {
    QPlainTextEdit* w = editor.widget();
    const QRect caret = editor.caret_rect();
    // The pointer may be anywhere when a key opens the menu, so it is placed just below the caret.
    menu_at_ = w->viewport()->mapToGlobal(caret.bottomLeft());
    process_rightclick(2, 0, 0, 0);
    // launch_menu has read the position by now; clearing it keeps it from being used for a later
    // menu.
    menu_at_.reset();
}

void Builders::launch_menu() {
    HelpTopic topic(host_.frame(), kFloatMenuTopic);
    FloatMenu& menu = host_.right_click_menu();
    // The menu carries the topic itself, because the frame's own goes back to its old value when
    // this method returns.
    menu.setProperty("HelpContextID", kFloatMenuTopic);
    if (QWidget* owner = menu.parentWidget())
        owner->setProperty("HelpContextID", kFloatMenuTopic);
    menu.popup(menu_at_.value_or(QCursor::pos()));
}

QString Builders::select_quoted_value() {
    EditorBuffer* ed = editor();
    if (!ed)
        return QString();
    const int start = ed->SelStart();
    const QuotedValue q = quoted_value(ed->Text(), start);
    // The selection follows the span found even when the value is empty, so calling this is never
    // a mere query.
    ed->setSelStart(q.span.begin);
    ed->setSelLength(q.span.length());
    return q.value;
}

void Builders::replace_quoted_value(const QString& text) {
    EditorBuffer* ed = editor();
    if (!ed)
        return;
    // The snapshot comes before the selection moves and the text changes, so one Undo takes back
    // the whole replacement.
    host_.undo_push();
    // The value is looked up afresh, since the !EditLink and !EditImage commands can arrive here
    // without a right click having selected it.
    select_quoted_value();
    // Noted before writing, to select the new text afterwards: logo.png written at 10 leaves 10 to
    // 18 selected.
    const int pos = ed->SelStart();
    ed->setSelText(text);
    ed->setSelStart(pos);
    ed->setSelLength(int(text.size()));
    host_.test_refocus();
}

void Builders::edit_link() {
    QString& folder = *host_.builder_settings().deflnkdir;
    const QString url = locate_file(QStringLiteral("Change URL File"),
                                    QString::fromLatin1(kUrlFilter), folder + u'/', false);
    if (url.isEmpty())
        return;
    folder = located_path;
    // Same steps as new_link up to here; only the last one differs, replacing the value at the
    // cursor instead of inserting a new link.
    const QString target = link_target(url);
    if (!target.isEmpty())
        replace_quoted_value(target);
}

void Builders::edit_reference(const QString& title, const QString& filter, QString* folder,
                              bool revise) {
    // Passing true brings in the auto-copy question and the copy, so the path may come back as a
    // bare name. The folder pointer leads to the frame's stored value and is updated only after a
    // successful pick.
    const QString path = locate_file(title, filter, *folder + u'/', true);
    if (path.isEmpty())
        return;
    *folder = located_path;
    // Only images pass through Revise_filename here; sounds and pages are written as locate_file
    // returned them.
    replace_quoted_value(revise ? Revise_filename(path) : path);
}

void Builders::edit_image() {
    edit_reference(QStringLiteral("Change Graphic Image"), QString::fromLatin1(kGraphicFilter),
                   host_.builder_settings().defgrfdir, true);
}

void Builders::change_sound() {
    edit_reference(QStringLiteral("Change Sound File"), QString::fromLatin1(kSoundFilter),
                   host_.builder_settings().defsnddir, false);
}

void Builders::change_html_link() {
    edit_reference(QStringLiteral("Change HTML File link"), QString::fromLatin1(kHtmlFilter),
                   host_.builder_settings().defhtmdir, false);
}

// --- the keyboard's menu keys -------------------------------------------------

void Builders::attach(EditorBuffer& editor) {
    // One filter serves all attached editors; the property leads from the watched widget back to
    // its buffer. It holds a plain pointer, so the buffer must live as long as its widget can
    // receive keys.
    editor.widget()->installEventFilter(this);
    editor.widget()->setProperty("kalvane_editor", QVariant::fromValue<QObject*>(&editor));
}

bool Builders::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        // The menu key reaches the editor as a key press as well; that one opens the menu.
        if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
            return true;
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The modifiers must match exactly, so Ctrl+Menu or a plain F10 goes on to the editor.
        const bool menu_key = k->key() == Qt::Key_Menu && k->modifiers() == Qt::NoModifier;
        const bool shift_f10 = k->key() == Qt::Key_F10 && k->modifiers() == Qt::ShiftModifier;
        if (menu_key || shift_f10) {
            auto* editor =
                qobject_cast<EditorBuffer*>(watched->property("kalvane_editor").value<QObject*>());
            // A widget without a buffer gets its key handled in the usual way. Otherwise returning
            // true keeps the key from the editor.
            if (editor) {
                k->accept();
                keyboard_menu(*editor);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kalvane
