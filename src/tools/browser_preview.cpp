// Previewing the active document in one of six browsers.

#include <QStringList>

#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "tools/site_tools.h"
#include "tools/tools_host.h"

namespace kalvane {

namespace {

// Where the dialog of an empty slot starts: the folder of the system's programs.
const QLatin1String kProgramsFolder("/usr/bin/");

}  // namespace

// Folder "/home/site" and n = 0 give "/home/site/~temp0.htm"; a folder that already ends in a
// slash gets no second one.
QString preview_file_name(const QString& folder, int n) {
    const QString sep = folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return folder + sep + QStringLiteral("~temp") + QString::number(n) + QStringLiteral(".htm");
}

int SiteTools::selected() const {
    const int i = host_.selected_browser();
    // An index outside 0 .. 5 falls back to slot 0, so callers can index the slot array with the
    // result.
    return i >= 0 && i < 6 ? i : 0;
}

// A slot naming a file that is gone or cannot be run counts as empty.
bool SiteTools::usable_browser(const QString& path) {
    return !path.isEmpty() && host_.file_system().is_executable(path);
}

QString SiteTools::select_browser_file(const QString& t, const QString& current) {
    const QString start = current.isEmpty() ? QString(kProgramsFolder) : current;
    const QString chosen =
        host_.locate_file(t, QStringLiteral("Executable Files|*.exe|All Files|*.*"), start, false);
    // Cancelling returns the current path, so the slot keeps what it had.
    return chosen.isEmpty() ? current : chosen;
}

void SiteTools::setup_browser(int i) {
    if (i < 0 || i >= 6) {
        return;
    }
    auto& slot_paths = host_.browser_slots();
    // Slots count from 0 but the dialog title from 1: slot 0 asks for "Select Browser 1".
    slot_paths[std::size_t(i)] = select_browser_file(
        QStringLiteral("Select Browser ") + QString::number(i + 1), slot_paths[std::size_t(i)]);
}

void SiteTools::select_and_launch(int i) {
    if (i < 0 || i >= 6) {
        return;
    }
    // The old item must be unchecked before the selection changes, because selected() reads the
    // value the next line overwrites.
    host_.check_browser_item(selected(), false);
    host_.selected_browser() = i;
    host_.check_browser_item(i, true);
    // Only an empty slot is asked for here; a path that can no longer be run is handled in
    // launch_browser, as is a cancelled choice.
    if (host_.browser_slots()[std::size_t(i)].isEmpty()) {
        setup_browser(i);
    }
    launch_browser();
}

// Returns the path of the new file, or an empty string after reporting a failure. The active
// document is used unchecked, so the caller must have made sure there is one.
QString SiteTools::write_preview() {
    Document* doc = host_.active_document();
    FileSystem& fs = host_.file_system();
    // A document without a folder is previewed from the current folder.
    const QString folder = doc->pathname().isEmpty() ? fs.current_folder() : doc->pathname();
    // The copy is written as the document's own file would be.
    TextFormat format = doc->file_format();
    const QByteArray bytes = encode_text_file(doc->editor().Text(), &format);
    // Takes the first free number: with ~temp0.htm and ~temp1.htm present, it writes ~temp2.htm.
    // The exists test only saves attempts; create_new has the final say, and any result other than
    // a taken name ends the loop.
    for (int n = 0;; ++n) {
        const QString name = preview_file_name(folder, n);
        if (fs.exists(name)) {
            continue;
        }
        QString error;
        const Created created = fs.create_new(name, bytes, &error);
        if (created == Created::Yes) {
            return name;
        }
        if (created == Created::NameTaken) {
            continue;  // something took the name meanwhile
        }
        host_.desktop().message(Message{
            QStringLiteral("Unable to write preview file ") + name + QStringLiteral("\r\n") + error,
            QStringLiteral("File Error"), Icon::Exclamation, Buttons::Ok});
        return QString();
    }
}

// Settles the browser first, then the document, then replaces the previous preview file, and only
// then starts the program. Each step that fails returns before the later ones have any effect.
void SiteTools::launch_browser() {
    Desktop& d = host_.desktop();
    FileSystem& fs = host_.file_system();
    const int slot = selected();
    bool cancelled = false;
    if (!usable_browser(host_.browser_slots()[std::size_t(slot)])) {
        const int answer = d.message(
            Message{QStringLiteral("Kalvane has been unable to locate a browser.\r\n"
                                   "Please select a browser for previewing your Web page"),
                    QStringLiteral("No Browser Selected"), Icon::Exclamation, Buttons::OkCancel});
        if (answer == kOk) {
            setup_browser(slot);
        } else {
            cancelled = true;
        }
    }
    // Read again after the dialog, since setup_browser may have changed the slot; the check below
    // catches a choice that still cannot be run.
    const QString program = host_.browser_slots()[std::size_t(slot)];
    if (cancelled) {
        return;
    }
    if (!usable_browser(program)) {
        d.message(Message{QStringLiteral("No Browser Selected"), QStringLiteral("Preview Error"),
                          Icon::Stop, Buttons::Ok});
        return;
    }
    Document* doc = host_.active_document();
    if (host_.files_open() <= 0 || doc == nullptr) {
        return;
    }
    // A reference into the host, so the name survives until the next preview, which removes that
    // file before looking for a free name.
    QString& last = host_.last_preview_file();
    if (!last.isEmpty() && fs.exists(last)) {
        fs.remove(last);
    }
    // Cleared before writing, so a failed write does not leave the name of the removed file
    // behind.
    last.clear();
    const QString page = write_preview();
    if (page.isEmpty()) {
        return;
    }
    const QString argument = short_path_of(page);
    QString command = short_path_of(program);
    // The full path is used when the short form does not name an existing file.
    if (!fs.exists(command)) {
        command = program;
    }
    host_.palettes_away_for_outside_program();
    // The page is the browser's one argument, whatever characters the paths hold; the
    // document's folder becomes the browser's working folder, not the program's own.
    const LaunchResult started = d.launch(command, QStringList{argument}, doc->pathname());
    if (!started.started) {
        d.message(Message{QStringLiteral("Browser Launch Error: ") + started.error,
                          QStringLiteral("Kalvane"), Icon::None, Buttons::Ok});
    }
    // Recorded even when the launch failed, because the page has been written and the next preview
    // should remove it.
    last = argument;
}

}  // namespace kalvane
