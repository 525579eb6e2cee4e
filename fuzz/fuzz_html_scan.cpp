// Feeds arbitrary text to the colouring scanner. Scanning line by line gives what scanning the
// whole text gives (the state at every line start, the colour of every character), and line
// states brought up to date through two edits, in slices of any size, are those a fresh pass
// over the edited text finds.
//
// The input: six bytes that choose the edits (where, how much goes, the slice size, how much
// of the text is inserted), then the text as UTF-8; its last characters are what the edits
// insert.

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "highlight/html_scan.h"

using namespace kalvane::html;

namespace {

[[noreturn]] void fail(const char* what, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", what, text.left(400).toUtf8().constData());
    std::abort();
}

// The colour of every character, -1 for none.
std::vector<int> colours(const std::vector<Span>& spans, qsizetype size) {
    std::vector<int> out(std::size_t(size), -1);
    for (const Span& s : spans) {
        for (qsizetype k = s.start; k < s.start + s.length; ++k) {
            if (k < 0 || k >= size) {
                std::abort();  // a span outside its text
            }
            out[std::size_t(k)] = int(s.kind);
        }
    }
    return out;
}

void check_lines(const QString& text) {
    std::vector<Span> spans;
    const State end = scan(text, kPageStart, &spans);
    const std::vector<int> whole = colours(spans, text.size());
    LineStates states;
    states.reset(text);
    State s = kPageStart;
    qsizetype line = 0;
    for (;;) {
        if (states.at(int(line)) != s) {
            fail("line states differ from a scan line by line", text);
        }
        const qsizetype nl = text.indexOf(u'\n', line);
        const qsizetype stop = nl < 0 ? text.size() : nl;
        std::vector<Span> line_spans;
        s = scan(QStringView(text).sliced(line, stop - line), s, &line_spans);
        const std::vector<int> part = colours(line_spans, stop - line);
        for (qsizetype k = 0; k < stop - line; ++k) {
            if (part[std::size_t(k)] != whole[std::size_t(line + k)]) {
                fail("colours differ from a scan line by line", text);
            }
        }
        if (nl < 0) {
            break;
        }
        line = nl + 1;
    }
    if (s != end) {
        fail("the state at the end differs from a scan line by line", text);
    }
}

void check_runs(const LineStates& kept, const QString& text) {
    LineStates fresh;
    fresh.reset(text);
    const auto& a = kept.runs();
    const auto& b = fresh.runs();
    bool same = a.size() == b.size();
    for (std::size_t k = 0; same && k < a.size(); ++k) {
        same = a[k].offset == b[k].offset && a[k].state == b[k].state;
    }
    if (!same) {
        fail("line states brought up to date differ from a fresh pass", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) {
        return 0;
    }
    const QString all =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 6), qsizetype(size - 6));
    const qsizetype inserted_size = std::min<qsizetype>(all.size(), data[4] % 32);
    const QString before = all.left(all.size() - inserted_size);
    const QString inserted = all.right(inserted_size);
    check_lines(before);

    LineStates kept;
    kept.reset(before);
    const qsizetype budget = data[3] == 0 ? -1 : qsizetype(data[3]) * 4;
    // First edit: a replacement at a place data[0] chooses.
    const int from = before.isEmpty() ? 0 : int(qsizetype(data[0]) * before.size() / 255);
    const int removed = std::min(int(data[1] % 64), int(before.size()) - from);
    const QString half = inserted.left(inserted.size() / 2);
    QString text = before;
    text.replace(from, removed, half);
    kept.update(text, from, removed, int(half.size()), budget);
    // What is asked for is right at once, paused or not.
    const int asked = int(qsizetype(data[5]) * text.size() / 255);
    kept.ensure(text, asked);
    LineStates fresh;
    fresh.reset(text);
    for (qsizetype line = 0; line <= asked;) {
        if (kept.at(int(line)) != fresh.at(int(line))) {
            fail("a line start asked for is not up to date", text);
        }
        const qsizetype nl = text.indexOf(u'\n', line);
        if (nl < 0) {
            break;
        }
        line = nl + 1;
    }
    // Second edit, perhaps while the first one's scan is paused.
    const QString rest = inserted.mid(half.size());
    const int from2 = text.isEmpty() ? 0 : int(qsizetype(data[2]) * text.size() / 255);
    const int removed2 = std::min(int(data[2] % 16), int(text.size()) - from2);
    text.replace(from2, removed2, rest);
    kept.update(text, from2, removed2, int(rest.size()), budget);
    while (kept.pending()) {
        kept.resume(text, budget);
    }
    check_runs(kept, text);
    check_lines(text);
    return 0;
}
