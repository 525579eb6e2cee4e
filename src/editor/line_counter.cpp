#include "editor/line_counter.h"

#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace kalvane {

namespace {

// Paragraphs whose counts are kept by their characters: at most this long, this many
// characters in all.
constexpr qsizetype kKeptLineLength = 4'096;
constexpr qsizetype kKeptChars = 4'000'000;

}  // namespace

LineCounter::LineCounter() = default;
LineCounter::~LineCounter() = default;

void LineCounter::forget() {
    exact_ = 0;
    dirty_.clear();
    forget_kept();
}

void LineCounter::forget_kept() {
    kept_.clear();
    kept_chars_ = 0;
}

void LineCounter::start_over(const QTextDocument& doc) {
    block_count_ = doc.blockCount();
    forget();
}

void LineCounter::note_change(const QTextDocument& doc, int from, int added) {
    const int count = doc.blockCount();
    const int diff = count - block_count_;
    block_count_ = count;
    // The change replaced old paragraphs first..old_last by new paragraphs first..last.
    const int first = doc.findBlock(from).blockNumber();
    const int last = doc.findBlock(std::min(from + added, doc.characterCount() - 1)).blockNumber();
    if (first < 0 || last < first) {
        forget();
        return;
    }
    if (first >= exact_) {
        return;
    }
    const int old_last = last - diff;
    if (old_last >= exact_) {
        exact_ = first;
        while (!dirty_.empty() && dirty_.back().first >= first) {
            dirty_.pop_back();
        }
        if (!dirty_.empty()) {
            dirty_.back().second = std::min(dirty_.back().second, first - 1);
        }
        return;
    }
    // Inside the counted stretch: the paragraphs after the change keep their counts and move
    // by diff; the changed ones join the dirty ranges.
    std::vector<std::pair<int, int>> ranges;
    ranges.reserve(dirty_.size() + 1);
    std::pair<int, int> changed{first, last};
    bool placed = false;
    for (const auto& [a, b] : dirty_) {
        if (b < first) {
            ranges.emplace_back(a, b);
        } else if (a > old_last) {
            if (!placed) {
                ranges.push_back(changed);
                placed = true;
            }
            ranges.emplace_back(a + diff, b + diff);
        } else {
            changed.first = std::min(changed.first, a);
            changed.second = std::max(changed.second, b > old_last ? b + diff : last);
        }
    }
    if (!placed) {
        ranges.push_back(changed);
    }
    exact_ += diff;
    if (ranges.size() > 64) {
        // Edits scattered all over: counting again from the first is cheaper than tracking.
        exact_ = ranges.front().first;
        ranges.clear();
    }
    dirty_ = std::move(ranges);
}

std::optional<int> LineCounter::line_of(QTextDocument& doc, int position, int width,
                                        const BlockText& text, int budget_ms) {
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(doc.documentLayout());
    const QTextBlock block = doc.findBlock(position);
    if (!block.isValid() || layout == nullptr) {
        return 0;
    }
    if (doc.documentMargin() != margin_ || doc.defaultFont() != font_) {
        forget();
        margin_ = doc.documentMargin();
        font_ = doc.defaultFont();
    }
    const QTextOption option = doc.defaultTextOption();
    qreal line_width = width > 0 ? width - 2 * doc.documentMargin() : 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators) {
        line_width = 1e-6;  // room the check does not know of: lay everything out
    }
    one_line_.set_line(line_width, option.tabs().isEmpty() ? option.tabStopDistance() : 0,
                       layout->paintDevice());
    QString scratch;
    // Puts a paragraph's true line count into the document's total. A count other than one
    // comes from a layout (or is stale after a change) and takes the layout, which keeps what
    // is laid out; a count of one, what a paragraph not laid out yet holds, stands when the
    // check confirms it, or becomes that of a paragraph like it laid out before.
    // Characters laid out since the clock was last read: long paragraphs take long.
    qsizetype laid_out = 0;
    const auto lay_out = [&](const QTextBlock& b) {
        if (b.layout() == nullptr || b.layout()->lineCount() == 0) {
            laid_out += b.length();
        }
        layout->ensureBlockLayout(b);
    };
    const auto count = [&](QTextBlock b) {
        if (b.lineCount() != 1) {
            lay_out(b);
            return;
        }
        const QStringView chars = text(b.position(), b.length() - 1, scratch);
        if (one_line_.fits(b, chars)) {
            return;
        }
        int format = -1;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const int index = it.fragment().charFormatIndex();
            if (format >= 0 && index != format) {
                format = -1;
                break;
            }
            format = index;
        }
        if (format < 0 || chars.size() > kKeptLineLength) {
            lay_out(b);
            return;
        }
        const auto known = kept_.constFind(QString::fromRawData(chars.data(), chars.size()));
        if (known != kept_.constEnd() && known->format == format) {
            b.setLineCount(known->lines);
            return;
        }
        lay_out(b);
        if (kept_chars_ + chars.size() <= kKeptChars) {
            kept_.insert(chars.toString(), {format, b.lineCount()});
            kept_chars_ += chars.size();
        }
    };

    // Laying out a paragraph whose line count changes tells the widget to rework its scroll
    // bars; it hears of all of them at once instead.
    const int lines_before = doc.lineCount();
    QSignalBlocker quiet(layout);
    const int number = block.blockNumber();
    // A budget is looked at only every so many paragraphs or laid-out characters, and never
    // before that many, so that a page of ordinary size always gets its answer at once.
    constexpr int kBlocksPerLook = 512;
    constexpr qsizetype kCharsPerLook = 8'192;
    QElapsedTimer clock;
    clock.start();
    int counted = 0;
    const auto out_of_time = [&] {
        if (budget_ms < 0 || (++counted % kBlocksPerLook != 0 && laid_out < kCharsPerLook)) {
            return false;
        }
        laid_out = 0;
        return clock.elapsed() >= budget_ms;
    };
    bool finished = true;
    // The changed paragraphs up to this one; what lies beyond waits for a question about it.
    while (finished && !dirty_.empty() && dirty_.front().first <= number) {
        auto& [first, last] = dirty_.front();
        const int upto = std::min(last, number);
        QTextBlock b = doc.findBlockByNumber(first);
        int n = first;
        for (; n <= upto && b.isValid(); ++n, b = b.next()) {
            count(b);
            if (out_of_time()) {
                finished = false;
                ++n;
                break;
            }
        }
        if (n <= last && b.isValid()) {
            first = n;
            break;
        }
        dirty_.erase(dirty_.begin());
    }
    if (finished && exact_ <= number) {
        QTextBlock b = doc.findBlockByNumber(exact_);
        int n = exact_;
        for (; n <= number && b.isValid(); ++n, b = b.next()) {
            count(b);
            if (out_of_time()) {
                finished = n == number;
                ++n;
                break;
            }
        }
        exact_ = finished ? number + 1 : n;
    }
    quiet.unblock();
    if (doc.lineCount() != lines_before) {
        emit layout->documentSizeChanged(layout->documentSize());
    }
    if (!finished) {
        return std::nullopt;
    }
    int within = 0;
    if (block.isVisible() && block.lineCount() > 1) {
        layout->ensureBlockLayout(block);
        const QTextLayout* lines = block.layout();
        const QTextLine line = lines->lineForTextPosition(position - block.position());
        within = line.isValid() ? line.lineNumber() : lines->lineCount() - 1;
    }
    return block.firstLineNumber() + within;
}

}  // namespace kalvane
