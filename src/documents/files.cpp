#include "documents/files.h"

#include <QDir>
#include <QMdiSubWindow>

#include "app/main_window.h"
#include "app/startup_logic.h"
#include "documents/child.h"
#include "documents/paths.h"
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
    main_.new_document(false);
    Child* c = main_.current_form();
    c->filename = filename;
    c->pathname = path_of(filename);
    c->noname = false;

    std::optional<DecodedText> decoded;
    bool mixed = false;
    QByteArray bytes;
    if (main_.file_system().is_file(filename)) {
        if (auto read = main_.file_system().read_file(filename)) {
            bytes = std::move(*read);
            decoded = decode_text_file(bytes);
            mixed = decoded && has_mixed_line_ends(bytes);
        }
    }
    if (!decoded) {
        c->datachanged = false;
        c->subwindow()->close();
        d.message(Message{QStringLiteral("Unable to open ") + filename,
                          QStringLiteral("File Error"), Icon::Information, Buttons::Ok});
        return;
    }
    c->file_format = decoded->format;
    if (mixed) {
        c->keep_mixed_original(bytes, decoded->text);
    }
    c->editor().setText(decoded->text);
    c->datachanged = false;
    main_.update_labels(true);
    main_.process_recent(filename);
    main_.do_status(true);
}

bool Files::write_or_report(Child& c, const QString& path) {
    if (c.save_to(path)) {
        return true;
    }
    main_.desktop().message(Message{QStringLiteral("Unable to save ") + path,
                                    QStringLiteral("File Error"), Icon::Information, Buttons::Ok});
    return false;
}

bool Files::do_save() {
    Child* c = main_.current_form();
    if (!c) {
        return false;
    }
    if (c->noname) {
        return do_saveas(false);
    }
    const bool ok = write_or_report(*c, c->filename);
    if (ok) {
        c->datachanged = false;
    }
    main_.do_status(false);
    main_.test_refocus();
    main_.process_recent(c->filename);
    return ok;
}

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
    Child* remembered = main_.current_form();
    const std::vector<Child*> docs = main_.documents();
    for (Child* c : docs) {
        if (c->datachanged) {
            main_.set_current_form(c);
            do_save();
        }
    }
    main_.set_current_form(remembered);
    main_.test_refocus();
}

void Files::open_command_line(const QString& text) {
    for (const QString& name : split_command_line(text)) {
        open_matching_files(name);
    }
}

void Files::open_matching_files(const QString& name) {
    if (name.isEmpty()) {
        return;
    }
    FileSystem& fs = main_.file_system();
    QString folder = path_of(name);
    QString pattern;
    if (folder == name) {
        folder = fs.current_folder();
        pattern = name;
    } else {
        pattern = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        if (QDir::isRelativePath(folder)) {
            folder = QDir(fs.current_folder()).filePath(folder);
        }
    }
    if (pattern.isEmpty()) {
        return;
    }
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString& file : fs.list_matching(folder, pattern)) {
        open_document(prefix + file);
    }
}

}  // namespace kalvane
