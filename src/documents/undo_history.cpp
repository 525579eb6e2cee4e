/*
 * Keeps undo steps newest first, with only the newest text whole. An older cell holds the middle
 * part in which it differs from the next newer text, and the lengths of the start and end they
 * share. push() cuts the former newest text down this way and pop() rebuilds it from the text it
 * hands out, so steps come back only in order, while the oldest can be dropped freely.
 */
#include "documents/undo_history.h"

#include <algorithm>
#include <utility>

namespace kalvane {

namespace {

// Lengths of the common start and the common end of a and b, not overlapping.
std::pair<qsizetype, qsizetype> common_ends(const QString& a, const QString& b) {
    const qsizetype limit = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    qsizetype prefix = 0;
    while (prefix < limit && pa[prefix] == pb[prefix]) {
        ++prefix;
    }
    // The limit keeps the ends apart: "aa" and "aaa" give 2 and 0.
    qsizetype suffix = 0;
    while (suffix < limit - prefix && pa[a.size() - 1 - suffix] == pb[b.size() - 1 - suffix]) {
        ++suffix;
    }
    return {prefix, suffix};
}

}  // namespace

void UndoHistory::push(UndoEntry entry) {
    if (!cells_.empty()) {
        Cell& old = cells_.front();
        const auto [prefix, suffix] = common_ends(old.text, entry.text);
        // Pushing "abXd" over "abcd" leaves "c", with prefix 2 and suffix 1.
        old.text = old.text.mid(prefix, old.text.size() - prefix - suffix);
        old.text.squeeze();
        old.prefix = prefix;
        old.suffix = suffix;
    }
    cells_.push_front(Cell{std::move(entry.text), 0, 0, entry.sel_start, entry.sel_length});
    if (cells_.size() > static_cast<size_t>(kMaxSteps)) {
        cells_.pop_back();
    }
}

UndoEntry UndoHistory::pop() {
    // Needs at least one entry.
    Cell newest = std::move(cells_.front());
    cells_.pop_front();
    if (!cells_.empty()) {
        Cell& next = cells_.front();
        QString whole;
        whole.reserve(next.prefix + next.text.size() + next.suffix);
        whole.append(QStringView(newest.text).left(next.prefix));
        whole.append(next.text);
        whole.append(QStringView(newest.text).right(next.suffix));
        next.text = std::move(whole);
        next.prefix = 0;
        next.suffix = 0;
    }
    return UndoEntry{std::move(newest.text), newest.sel_start, newest.sel_length};
}

void UndoHistory::clear() {
    cells_.clear();
}

qsizetype UndoHistory::stored_chars() const {
    qsizetype n = 0;
    for (const Cell& c : cells_) {
        n += c.text.size();
    }
    return n;
}

}  // namespace kalvane
