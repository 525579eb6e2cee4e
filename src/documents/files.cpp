/*
 * Opens and saves documents, asking the user wherever a file on disk and a page disagree. Names
 * from a command line are expanded by open_names and reach open_document one path at a time; it
 * makes the window first, then fills it or closes it again. do_save and do_saveas both end in
 * write_or_report, which settles outside changes, links and characters the charset cannot hold
 * before it writes. The stamps set after a load or a write are what the next save compares the
 * file with. Saving works on the main window's current form, so that has to be the right one
 * beforehand.
 */
#include "documents/files.h"

#include <QDir>
#include <QMdiSubWindow>

#include "app/main_window.h"
#include "app/startup_logic.h"
#include "documents/child.h"
#include "documents/file_loading.h"
#include "documents/file_preloading.h"
#include "documents/name_matching.h"
#include "documents/paths.h"
#include "documents/recovery.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace kalvane {

namespace {

// "\" alone, the default start folder, or an empty folder opens in the home folder.
QString start_folder(FileSystem& fs, const QString& folder) {
    if (folder.isEmpty() || folder == QLatin1String("\\")) {
        return fs.home_folder();
    }
    return folder;
}

}  // namespace

bool Files::already_open(const QString& filename) {
    FileSystem& fs = main_.file_system();
    // Canonical forms are compared, not the names as typed. A noname document is passed over
    // because its filename does not stand for a file of its own yet.
    const QString wanted = fs.canonical(filename);
    for (Child* c : main_.documents()) {
        if (!c->noname && fs.canonical(c->filename) == wanted) {
            return true;
        }
    }
    return false;
}

void Files::open_document(QString filename) {
    Desktop& d = main_.desktop();
    if (filename.isEmpty()) {
        FileRequest r;
        r.title = QStringLiteral("Open File");
        r.filter = document_filter();
        r.filter_index = main_.prefs.filteridx;
        r.start_folder = start_folder(main_.file_system(), main_.prefs.initdir);
        const auto chosen = d.open_file(r);
        if (!chosen) {
            return;
        }
        filename = *chosen;
        // The folder and type of the choice become the starting point of the next dialog, even if
        // the file then fails to open.
        main_.prefs.initdir = path_of(filename);
        main_.prefs.filteridx = file_type_of(filename);
    }
    if (filename.isEmpty()) {
        return;
    }
    if (already_open(filename)) {
        d.message(Message{QStringLiteral("File ") + filename + QStringLiteral(" already open."),
                          QStringLiteral("Kalvane"), Icon::Information, Buttons::Ok});
        return;
    }
    // The window comes before the reading, so a load that fails has to close it again below.
    // current_form is taken to be this new window from here on.
    main_.new_document(false);
    Child* c = main_.current_form();
    c->filename = filename;
    c->pathname = path_of(filename);
    c->noname = false;

    std::optional<LoadedFile> preloaded = preload_ ? preload_->take(filename) : std::nullopt;
    LoadedFile loaded =
        preloaded ? std::move(*preloaded) : load_document_file(main_.file_system(), filename);
    preloaded.reset();
    if (!loaded.ok) {
        // Cleared before close, so that the window of a failed load does not go through closing as
        // a page with edits.
        c->datachanged = false;
        c->subwindow()->close();
        d.message(Message{unable_to_open(filename, loaded.reason), QStringLiteral("File Error"),
                          Icon::Information, Buttons::Ok});
        return;
    }
    c->file_format = loaded.decoded.format;
    if (loaded.decoded.keep_original) {
        c->keep_original(loaded.original, loaded.decoded.text);
    }
    c->loaded_stamp = loaded.stamp;
    c->seen_stamp = loaded.stamp;
    // Filled at the width it is shown at, a large page is laid out once, and then only where
    // it is drawn.
    c->take_size_before_shown();
    c->editor().setText(loaded.decoded.text);
    // Cleared after setText, so that filling the editor does not count as an edit. document_clean
    // does the same for recovery, dropping any copy the filling made due.
    c->datachanged = false;
    main_.recovery().document_clean(c);
    main_.update_labels(true);
    main_.process_recent(filename);
    main_.do_status(true);
    if (loaded.decoded.invalid_bytes > 0) {
        d.message(Message{invalid_utf8_notice(filename, loaded.decoded.invalid_bytes,
                                              loaded.decoded.first_invalid_line),
                          QStringLiteral("Kalvane"), Icon::Information, Buttons::Ok});
    }
}

bool Files::write_or_report(Child& c, const QString& path) {
    FileSystem& fs = main_.file_system();
    Desktop& d = main_.desktop();
    // The questions about changes on disk concern a page going back to its own file. For a noname
    // page, or a save under another name, now stays a default stamp and neither question is asked.
    const bool own_file = !c.noname && fs.canonical(path) == fs.canonical(c.filename);
    const FileSystem::FileStamp now = own_file ? fs.stamp(path) : FileSystem::FileStamp();
    // A link that took the file's place leads to some other file: never write through it.
    const bool over_link = own_file && now.new_link_since(c.loaded_stamp);
    if (over_link) {
        if (d.message(Message{now_a_link(path, now.link), QStringLiteral("Kalvane"),
                              Icon::Exclamation, Buttons::SaveCancel}) != kOk) {
            return false;
        }
    } else if (own_file && now != c.loaded_stamp) {
        const int answer = d.message(
            Message{QStringLiteral("The file ") + c.filename +
                        QStringLiteral(
                            " was changed by another program since it was opened. Overwrite it?"),
                    QStringLiteral("Kalvane"), Icon::Exclamation, Buttons::YesNo});
        if (answer != kYes) {
            return false;
        }
    }
    bool references = false;
    const QString text = c.editor().Text();
    if (!can_encode(text, c.file_format)) {
        // An HTML page gets a third answer: No keeps the charset and has save_to write with
        // references set. Other types can choose between UTF-8 and cancelling.
        const bool html = file_type_of(path) == 1;
        const int answer = d.message(Message{
            c.filename + QStringLiteral(" was read as ") + charset_name(c.file_format) +
                QStringLiteral(", which cannot hold some characters you added. Save it as UTF-8?"),
            QStringLiteral("Kalvane"), Icon::Question,
            html ? Buttons::YesNoCancel : Buttons::OkCancel});
        // An answer that is none of Yes, Ok or No, as well as Cancel, ends the save before
        // anything is written.
        if (answer == kCancel || (answer != kYes && answer != kOk && answer != kNo)) {
            return false;
        }
        references = answer == kNo;
        if (!references) {
            switch_to_utf8(c);
        }
    }
    if (c.save_to(path, references, over_link)) {
        // Stamped after the write, so that the program's own save is not taken for another
        // program's change at the next one.
        c.loaded_stamp = fs.stamp(path);
        c.seen_stamp = c.loaded_stamp;
        main_.recovery().document_clean(&c);
        return true;
    }
    if (own_file && !over_link) {
        // A write in place that failed put the file back as it was: still the version known.
        c.loaded_stamp = fs.stamp(path);
        c.seen_stamp = c.loaded_stamp;
    }
    QString text_of = QStringLiteral("Unable to save ") + path;
    if (!fs.last_write_note().isEmpty()) {
        text_of += QLatin1Char('\n') + fs.last_write_note();
    }
    d.message(Message{text_of, QStringLiteral("File Error"), Icon::Information, Buttons::Ok});
    return false;
}

void Files::switch_to_utf8(Child& c) {
    c.file_format.encoding = Encoding::Utf8;
    c.file_format.bom = false;
    c.file_format.charset.clear();
    // The page's own declaration follows, so that browsers read it as it is now written.
    EditorBuffer& e = c.editor();
    // Stays below zero when the page declares no charset; the text is then left as it is.
    qsizetype at = -1;
    const QString declared = declared_charset(e.Text(), &at);
    if (at < 0) {
        return;
    }
    const int start = e.SelStart();
    const int length = e.SelLength();
    // How far text behind the declaration moves, "UTF-8" being 5 characters long. Replacing
    // "windows-1252", 12 characters, gives -7, so a selection that started at 100 behind it is put
    // back at 93; one that started at or before the name keeps its start.
    const int shift = 5 - int(declared.size());
    e.setSelStart(int(at));
    e.setSelLength(int(declared.size()));
    e.setSelText(QStringLiteral("UTF-8"));
    e.setSelStart(start > at ? start + shift : start);
    e.setSelLength(length);
}

bool Files::do_save() {
    Child* c = main_.current_form();
    if (!c) {
        return false;
    }
    // A page without a name has to be given one; false makes do_saveas ask before it replaces an
    // existing file.
    if (c->noname) {
        return do_saveas(false);
    }
    const bool ok = write_or_report(*c, c->filename);
    if (ok) {
        c->datachanged = false;
    }
    // Done after a failed or refused save too, since a message box may have been in front.
    main_.do_status(false);
    main_.test_refocus();
    main_.process_recent(c->filename);
    return ok;
}

// Returns true only when the file was written. Cancelling the dialog, declining to overwrite or a
// failed write leave filename, pathname and noname as they were. ok_to_overwrite skips the
// question about an existing file here, not the ones write_or_report asks.
bool Files::do_saveas(bool ok_to_overwrite) {
    Child* c = main_.current_form();
    if (!c) {
        return false;
    }
    Desktop& d = main_.desktop();
    FileRequest r;
    r.title = QStringLiteral("Save File");
    r.filter = document_filter();
    r.filter_index = main_.prefs.filteridx;
    r.start_folder = start_folder(main_.file_system(), c->pathname);
    r.preset_name = c->filename;
    r.hide_read_only = true;
    bool saved = false;
    const auto chosen = d.save_file(r);
    if (chosen && !chosen->isEmpty()) {
        const QString name = *chosen;
        bool go = true;
        if (!ok_to_overwrite && main_.file_system().exists(name)) {
            const int answer = d.message(Message{
                QStringLiteral("File ") + name + QStringLiteral(" exists. OK to overwrite?"),
                QStringLiteral("Save File"), Icon::Question, Buttons::YesNoCancel});
            go = answer == kYes;
        }
        if (go && write_or_report(*c, name)) {
            // The new name is adopted after the write, because write_or_report compares path with
            // the old filename to tell whether the page goes back to its own file.
            c->filename = name;
            main_.prefs.initdir = path_of(name);
            c->pathname = main_.prefs.initdir;
            main_.prefs.filteridx = file_type_of(name);
            main_.process_recent(c->filename);
            saved = true;
        }
    }
    if (saved) {
        c->datachanged = false;
        c->noname = false;
    }
    main_.do_status(true);
    main_.test_refocus();
    return saved;
}

void Files::save_all() {
    // do_save acts on the current form, so each changed document is made current in turn and the
    // remembered one is put back at the end.
    Child* remembered = main_.current_form();
    const std::vector<Child*> docs = main_.documents();
    for (Child* c : docs) {
        if (c->datachanged) {
            main_.set_current_form(c);
            // The result is not looked at: a page whose save was cancelled keeps datachanged, and
            // the loop goes on to the next.
            do_save();
        }
    }
    main_.set_current_form(remembered);
    main_.test_refocus();
}

void Files::open_command_line(const QString& text) {
    open_names(split_command_line(text));
}

QString Files::file_named(FileSystem& fs, const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        return QString();
    }
    const auto [folder, pattern] = folder_and_pattern(fs, name);
    // With "/home/u" as the current folder, "notes/a.html" gives "/home/u/notes/a.html". The file
    // need not exist, as nothing is looked up here.
    return pattern.isEmpty() ? QString() : with_slash(folder) + pattern;
}

void Files::open_matching_files(const QString& name) {
    open_names({name});
}

void Files::open_names(const QStringList& names) {
    NameMatcher matcher(main_.file_system());
    for (const QString& name : names) {
        for (const QString& path : matcher.paths(name)) {
            // A session that ended while an open showed a dialog opens nothing more.
            if (main_.session_over()) {
                return;
            }
            // When two names lead to one file, the second call finds it already open and tells the
            // user instead of making another window.
            open_document(path);
        }
    }
}

}  // namespace kalvane
