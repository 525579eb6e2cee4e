/*
 * Keeps the old contents of replaced files as "old-N" files in a folder under the state folder,
 * with a text list that says which file each copy belongs to and what stamp it had once written.
 * keep stores a copy, save writes the list that names the copies, and load and read bring both
 * back. Without a usable folder, folder_ stays empty and the methods do nothing or report failure.
 */
#include "sitesearch/replace_copies.h"

#include <QUrl>

namespace kalvane {
namespace {

constexpr QLatin1StringView kHeader("Kalvane replace in files 1");

// A tab becomes %09 and a percent sign %25, so decoded gives back the same name; slashes and
// spaces stay readable.
QByteArray encoded(const QString& path) {
    // Tabs and line breaks in names must not break the list's lines.
    return QUrl::toPercentEncoding(path, "/ ");
}

QString decoded(QByteArrayView field) {
    return QUrl::fromPercentEncoding(field.toByteArray());
}

}  // namespace

ReplaceCopies::ReplaceCopies(FileSystem& fs) : fs_(fs) {
    const QString state = fs.state_folder();
    if (!state.isEmpty()) {
        const QString folder = state + QStringLiteral("/replace-in-files");
        if (make_private_folder(folder)) {
            folder_ = folder;
        }
    }
}

// Callers check folder_ first: with an empty one this would name "/list" at the root.
QString ReplaceCopies::list_path() const {
    return folder_ + QStringLiteral("/list");
}

bool ReplaceCopies::has_list() const {
    return !folder_.isEmpty() && fs_.exists(list_path());
}

void ReplaceCopies::clear() {
    if (folder_.isEmpty()) {
        return;
    }
    // The list first: copies without it are never put back.
    fs_.remove(list_path());
    for (const QString& name : fs_.list_matching(folder_, QStringLiteral("old-*"))) {
        fs_.remove(folder_ + u'/' + name);
    }
}

// Returns the bare name, "old-3" for index 3, or an empty string on failure. An index must not
// repeat within a run, because a copy already there is taken for a leftover and replaced.
QString ReplaceCopies::keep(int index, const QByteArray& old) {
    if (folder_.isEmpty()) {
        return {};
    }
    const QString name = QStringLiteral("old-%1").arg(index);
    const QString path = folder_ + u'/' + name;
    QString error;
    Created made = fs_.create_new(path, old, &error);
    if (made == Created::NameTaken) {
        // Left by a run that ended while writing: no list names it.
        fs_.remove(path);
        made = fs_.create_new(path, old, &error);
    }
    return made == Created::Yes ? name : QString();
}

void ReplaceCopies::drop(const QString& copy) {
    // An empty name, as a failed keep returns, would point at the folder itself.
    if (!folder_.isEmpty() && !copy.isEmpty()) {
        fs_.remove(folder_ + u'/' + copy);
    }
}

// An empty array is a valid copy of an empty file; only nullopt means failure.
std::optional<QByteArray> ReplaceCopies::read(const QString& copy) {
    if (folder_.isEmpty()) {
        return std::nullopt;
    }
    const FileSystem::ReadResult r = fs_.read_regular(folder_ + u'/' + copy);
    if (r.error != FileSystem::ReadError::None) {
        return std::nullopt;
    }
    return r.bytes;
}

bool ReplaceCopies::save(const List& list) {
    if (folder_.isEmpty()) {
        return false;
    }
    // With nothing to put back the list goes away, so has_list turns false.
    if (list.copies.empty()) {
        fs_.remove(list_path());
        return true;
    }
    QByteArray out = QByteArray(kHeader.data(), kHeader.size()) + '\n';
    out += "made\t" + QByteArray::number(list.made_ms) + '\n';
    for (const KeptCopy& c : list.copies) {
        const FileSystem::FileStamp& s = c.written;
        // Eight fields in the order load reads them. Only the names can hold a tab, and they are
        // encoded, so a line splits into exactly eight again.
        out += encoded(c.copy) + '\t' + (s.exists ? "1" : "0") + '\t' + QByteArray::number(s.size) +
               '\t' + QByteArray::number(s.mtime_ns) + '\t' + QByteArray::number(s.device) + '\t' +
               QByteArray::number(s.inode) + '\t' + encoded(s.link) + '\t' + encoded(c.path) + '\n';
    }
    return fs_.write_file(list_path(), out);
}

// ok is set only after the last line, so a list that breaks off or does not parse as expected is
// not taken for a whole one.
ReplaceCopies::List ReplaceCopies::load() {
    List list;
    if (folder_.isEmpty()) {
        return list;
    }
    const FileSystem::ReadResult r = fs_.read_regular(list_path());
    if (r.error != FileSystem::ReadError::None) {
        return list;
    }
    const QList<QByteArray> lines = r.bytes.split('\n');
    if (lines.size() < 2 || lines[0] != QByteArrayView(kHeader.data(), kHeader.size()) ||
        !lines[1].startsWith("made\t")) {
        return list;
    }
    bool ok = false;
    list.made_ms = lines[1].mid(5).toLongLong(&ok);
    if (!ok) {
        return list;
    }
    for (qsizetype i = 2; i < lines.size(); ++i) {
        // The final line break leaves an empty piece at the end of the split.
        if (lines[i].isEmpty()) {
            continue;
        }
        const QList<QByteArray> f = lines[i].split('\t');
        if (f.size() != 8) {
            // One malformed line drops the entries already read too, so no partial list is
            // returned.
            return List{};
        }
        KeptCopy c;
        c.copy = decoded(f[0]);
        c.written.exists = f[1] == "1";
        c.written.size = f[2].toLongLong();
        c.written.mtime_ns = f[3].toLongLong();
        c.written.device = f[4].toULongLong();
        c.written.inode = f[5].toULongLong();
        c.written.link = decoded(f[6]);
        c.path = decoded(f[7]);
        list.copies.push_back(std::move(c));
    }
    list.ok = true;
    return list;
}

void ReplaceCopies::remove_stale(FileSystem& fs, qint64 now_ms) {
    ReplaceCopies copies(fs);
    if (copies.folder().isEmpty()) {
        return;
    }
    const List list = copies.load();
    // A readable list decides for all its copies at once, by the time it was made: they go
    // together or stay together.
    if (list.ok) {
        if (now_ms - list.made_ms > kCopiesKeptMs) {
            copies.clear();
        }
        return;
    }
    // Without a list, each copy goes by its own age. Recent ones stay, as they may belong to a run
    // that has not saved its list yet.
    for (const QString& name : fs.list_matching(copies.folder(), QStringLiteral("old-*"))) {
        const QString path = copies.folder() + u'/' + name;
        if (now_ms - fs.modified(path).toMSecsSinceEpoch() > kCopiesKeptMs) {
            fs.remove(path);
        }
    }
}

}  // namespace kalvane
