/*
 * Resolves names to the paths of files found in folder listings. paths splits a name into folder
 * and pattern, fetches the folder's listing, then looks a plain name up in the folded index or
 * tests the listed files against a wildcard pattern. Listings stay in listings_ for the matcher's
 * lifetime.
 */
#include "documents/name_matching.h"

#include <QDir>

#include "documents/paths.h"
#include "platform/file_system.h"

namespace kalvane {

namespace {

// The key under which a name is looked up: each UTF-16 unit case-folded, as the wildcard
// match compares them.
QString folded(const QString& name) {
    QString key(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i) {
        key[i] = name[i].toCaseFolded();
    }
    return key;
}

bool has_wildcards(const QString& pattern) {
    return pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'));
}

}  // namespace

std::pair<QString, QString> folder_and_pattern(FileSystem& fs, const QString& name) {
    QString folder = path_of(name);
    if (folder == name) {
        return {fs.current_folder(), name};
    }
    QString pattern = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (QDir::isRelativePath(folder)) {
        folder = QDir(fs.current_folder()).filePath(folder);
    }
    return {folder, pattern};
}

QString with_slash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

const NameMatcher::Listing& NameMatcher::listing(const QString& folder) {
    const auto found = listings_.constFind(folder);
    if (found != listings_.constEnd()) {
        return *found;
    }
    Listing l;
    l.names = fs_.list_matching(folder, QStringLiteral("*"));
    for (int i = 0; i < l.names.size(); ++i) {
        // Names that differ in case alone share a key, so it holds a list of positions in names.
        l.by_folded[folded(l.names[i])].push_back(i);
    }
    // The reference points into the hash, and a later insert may move its entries: use it before
    // listing another folder.
    return *listings_.insert(folder, std::move(l));
}

QStringList NameMatcher::paths(const QString& name) {
    if (name.isEmpty()) {
        return {};
    }
    const auto [folder, pattern] = folder_and_pattern(fs_, name);
    if (pattern.isEmpty()) {
        return {};
    }
    const Listing& l = listing(folder);
    const QString prefix = with_slash(folder);
    QStringList out;
    if (!has_wildcards(pattern)) {
        const auto found = l.by_folded.constFind(folded(pattern));
        if (found != l.by_folded.constEnd()) {
            for (int i : *found) {
                out << prefix + l.names[i];
            }
        }
        return out;
    }
    for (const QString& file : l.names) {
        if (wildcard_match(file, pattern)) {
            out << prefix + file;
        }
    }
    return out;
}

}  // namespace kalvane
