/*
 * Serves a position from the cached run if it can, else walks on from the cached fragment within
 * the same paragraph, else looks the paragraph up; the next lookup that misses overwrites the
 * returned run.
 */
#include "editor/format_runs.h"

#include <QTextCursor>
#include <QTextDocument>

namespace kalvane {

const FormatRuns::Run& FormatRuns::at(int pos) {
    if (valid_ && pos >= run_.start && pos < run_.end) {
        return run_;
    }
    QTextBlock block;
    QTextBlock::iterator it;
    if (valid_ && pos >= run_.end && block_.isValid() &&
        pos < block_.position() + block_.length()) {
        block = block_;
        it = fragment_;
    } else {
        block = doc_.findBlock(pos);
        it = block.begin();
    }
    // length() counts the paragraph separator: a block at 10 with length 6 ends at 15.
    const int paragraph_end = block.position() + block.length() - 1;
    valid_ = true;
    block_ = block;
    if (pos >= paragraph_end) {
        const QTextBlock next = block.next();
        run_ = {paragraph_end, paragraph_end + 1, true,
                next.isValid() ? next.charFormat() : block.charFormat()};
        fragment_ = block.end();
        return run_;
    }
    for (; !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (pos < fragment.position() + fragment.length()) {
            run_ = {fragment.position(), fragment.position() + fragment.length(), false,
                    fragment.charFormat()};
            fragment_ = it;
            return run_;
        }
    }
    // Not reached for a consistent document; read the single character through a cursor.
    QTextCursor cursor(&doc_);
    // A cursor's charFormat() describes the character before it, hence one past pos.
    cursor.setPosition(pos + 1);
    run_ = {pos, pos + 1, false, cursor.charFormat()};
    // fragment_ was not moved to this run, so the next call must search afresh.
    valid_ = false;
    return run_;
}

}  // namespace kalvane
