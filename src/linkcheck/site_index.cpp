/*
 * Resolves a path inside the site to what the file system holds there, one segment at a time.
 * SiteIndex::find asks listing() for each folder on the way, and a FolderListing answers by exact
 * bytes first, then by case-folded name. The folder cache is state the threads share: listing()
 * and add() both take the mutex around it, while a finished listing is const and is read without a
 * lock.
 */
#include "linkcheck/site_index.h"

#include <algorithm>

#include "platform/text_decoding.h"

namespace kalvane::links {

QString fold_name(const QByteArray& name) {
    // Bytes that are not UTF-8 decode to lone surrogates of their own, so that two such names
    // never fold together.
    return decode_bytes(name, ByteCharset::Utf8).text.toCaseFolded();
}

FolderListing::FolderListing(SiteFiles::Listing listing)
    : ok_(listing.ok), error_(listing.error), entries_(std::move(listing.entries)) {
    // Byte order is needed twice: exact() searches by bisection, and the loop below keeps the
    // lowest of several names that fold alike, so "README" wins over "readme".
    std::sort(entries_.begin(), entries_.end(),
              [](const SiteFiles::Entry& a, const SiteFiles::Entry& b) { return a.name < b.name; });
    folded_.reserve(qsizetype(entries_.size()));
    for (int i = 0; i < int(entries_.size()); ++i) {
        const QString key = fold_name(entries_[std::size_t(i)].name);
        if (!folded_.contains(key)) {
            folded_.insert(key, i);  // the first in byte order
        }
    }
}

const SiteFiles::Entry* FolderListing::exact(const QByteArray& name) const {
    const auto it =
        std::lower_bound(entries_.begin(), entries_.end(), name,
                         [](const SiteFiles::Entry& e, const QByteArray& n) { return e.name < n; });
    return it != entries_.end() && it->name == name ? &*it : nullptr;
}

const SiteFiles::Entry* FolderListing::ignoring_case(const QByteArray& name) const {
    const auto it = folded_.constFind(fold_name(name));
    return it == folded_.constEnd() ? nullptr : &entries_[std::size_t(*it)];
}

SiteIndex::SiteIndex(SiteFiles& files, QByteArray root) : files_(files), root_(std::move(root)) {}

std::shared_ptr<const FolderListing> SiteIndex::listing(const QByteArray& folder) {
    std::lock_guard lock(mutex_);
    auto it = folders_.constFind(folder);
    if (it != folders_.constEnd()) {
        return *it;
    }
    // The lock is held through the read as well, so two threads asking for one folder share one
    // listing. A failed listing is kept like any other.
    auto made = std::make_shared<const FolderListing>(files_.list(folder));
    folders_.insert(folder, made);
    return made;
}

void SiteIndex::add(const QByteArray& folder, std::shared_ptr<const FolderListing> listing) {
    std::lock_guard lock(mutex_);
    folders_.insert(folder, std::move(listing));
}

SiteIndex::Found SiteIndex::find(const QByteArray& path) {
    Found out;
    out.path = root_;
    // With root "/srv/site", the path "/srv/site/a/B.html" leaves "a/B.html"; the root itself
    // leaves nothing.
    QByteArray rest = path.size() > root_.size() ? path.mid(root_.size() + 1) : QByteArray();
    // The root "/" is its own separator, so one byte goes, and the found path starts empty to keep
    // '/' + name from doubling the slash.
    if (root_ == "/") {
        rest = path.mid(1);
        out.path.clear();
    }
    // Taken before the empty segments are removed, since one of them stands for the trailing "/".
    const bool want_folder = rest.isEmpty() || rest.endsWith('/');
    QList<QByteArray> segments = rest.split('/');
    segments.removeAll(QByteArray());
    QByteArray spelled;
    SiteFiles::Kind kind = SiteFiles::Kind::Folder;  // the root
    for (const QByteArray& segment : segments) {
        if (kind != SiteFiles::Kind::Folder) {
            return Found{};
        }
        // Held for the whole step, because e points into this listing.
        const std::shared_ptr<const FolderListing> folder =
            listing(out.path.isEmpty() ? QByteArrayLiteral("/") : out.path);
        const SiteFiles::Entry* e = folder->exact(segment);
        if (e == nullptr) {
            e = folder->ignoring_case(segment);
            if (e == nullptr) {
                return Found{};
            }
            out.case_differs = true;
        }
        out.path += '/' + e->name;
        spelled += (spelled.isEmpty() ? QByteArray() : QByteArrayLiteral("/")) + e->name;
        kind = e->kind;
    }
    if (want_folder && kind != SiteFiles::Kind::Folder) {
        return Found{};
    }
    out.kind = kind;
    out.spelled = spelled;
    if (out.path.isEmpty()) {
        out.path = QByteArrayLiteral("/");
    }
    return out;
}

}  // namespace kalvane::links
