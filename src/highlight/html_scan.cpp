#include "highlight/html_scan.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace kalvane::html {
namespace {

// A search for the end of a long stretch (a comment, a quoted value, page text) reports what it
// passed at least this often, so that a caller waiting for a line start can stop early.
constexpr qsizetype kChunk = 16 * 1024;

// A character reference is at most this long ("&" to ";", as in
// "&CounterClockwiseContourIntegral;").
constexpr qsizetype kLongestEntity = 33;

constexpr int kPlain = kPlainPiece;

bool is_space(char16_t c) {
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\f';
}

bool is_letter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool is_hex(char16_t c) {
    return is_digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The character at i; past the end of the text reads as a line break, so that a stretch that
// ends a line scans the same whether the line break follows or not.
char16_t at(QStringView t, qsizetype i) {
    return i < t.size() ? t[i].unicode() : u'\n';
}

qsizetype find(QStringView t, char16_t c, qsizetype from, qsizetype limit) {
    if (from >= limit) {
        return -1;
    }
    const qsizetype i = t.sliced(from, limit - from).indexOf(QChar(c));
    return i < 0 ? -1 : from + i;
}

// Whether t holds name, case ignored, at i.
bool has_name_at(QStringView t, qsizetype i, QLatin1StringView name) {
    if (i + name.size() > t.size()) {
        return false;
    }
    return t.sliced(i, name.size()).compare(name, Qt::CaseInsensitive) == 0;
}

// The elements whose contents the scanner reads as raw text, indexed by Element.
constexpr QLatin1StringView kRawNames[] = {
    QLatin1StringView(""), QLatin1StringView("script"), QLatin1StringView("style"),
    QLatin1StringView("textarea"), QLatin1StringView("title")};

Element element_named(QStringView name) {
    for (std::size_t i = 1; i < std::size(kRawNames); ++i) {
        if (name.compare(kRawNames[i], Qt::CaseInsensitive) == 0) {
            return Element(i);
        }
    }
    return Element::None;
}

// "<![CDATA[" opens a CDATA section; the letters are matched exactly, as a parser does.
constexpr QLatin1StringView kCDataOpen("<![CDATA[");

bool opens_cdata(QStringView t, qsizetype p) {
    return p + kCDataOpen.size() <= t.size() && t.sliced(p, kCDataOpen.size()) == kCDataOpen;
}

// Whether the "<" at p opens markup: a start or end tag, a comment or a declaration.
bool opens_markup(QStringView t, qsizetype p) {
    const char16_t c = at(t, p + 1);
    return is_letter(c) || (c == u'/' && is_letter(at(t, p + 2))) || c == u'!' || c == u'?';
}

qsizetype name_end(QStringView t, qsizetype q) {
    while (q < t.size()) {
        const char16_t c = t[q].unicode();
        if (is_space(c) || c == u'/' || c == u'>') {
            break;
        }
        ++q;
    }
    return q;
}

// The machine. The sink hears of every piece of text in order, as piece(from, to, state,
// kind): the state in force over it and its colour (kPlain for page text). A piece that holds
// a line break keeps one state throughout; the sink may stop the scan by returning false.
template <class Sink>
State run(QStringView t, qsizetype pos, State s, Sink& sink) {
    const qsizetype n = t.size();
    // Where the present mode was entered, so that the end of a comment is not found inside
    // its own opening.
    qsizetype mode_start = pos;
    const auto enter = [&](State next, qsizetype at_pos) {
        s = next;
        pos = at_pos;
        mode_start = at_pos;
    };
    while (pos < n) {
        const Element el = element_of(s);
        const char16_t c = t[pos].unicode();
        // The ">" that closes a tag: a start tag of a script, style, textarea or title element
        // opens its contents.
        const auto close_tag = [&] {
            if (!sink.piece(pos, pos + 1, s, int(Kind::Tag))) {
                return false;
            }
            enter(el == Element::None ? kPageStart : make_state(Mode::RawText, el), pos + 1);
            return true;
        };
        const auto spaces = [&] {
            qsizetype q = pos;
            while (q < n && is_space(t[q].unicode())) {
                ++q;
            }
            const bool go_on = sink.piece(pos, q, s, kPlain);
            pos = q;
            return go_on;
        };
        switch (mode_of(s)) {
            case Mode::Text: {
                const qsizetype limit = std::min(n, pos + kChunk);
                qsizetype p = pos;
                while ((p = find(t, u'<', p, limit)) >= 0 && !opens_markup(t, p)) {
                    ++p;
                }
                if (p < 0) {
                    if (!sink.piece(pos, limit, s, kPlain)) {
                        return s;
                    }
                    pos = limit;
                    break;
                }
                if (p > pos && !sink.piece(pos, p, s, kPlain)) {
                    return s;
                }
                const char16_t c1 = at(t, p + 1);
                if (is_letter(c1)) {
                    const qsizetype q = name_end(t, p + 1);
                    if (!sink.piece(p, q, s, int(Kind::Tag))) {
                        return s;
                    }
                    enter(make_state(Mode::Tag, element_named(t.sliced(p + 1, q - p - 1))), q);
                } else if (c1 == u'/') {
                    const qsizetype q = name_end(t, p + 2);
                    if (!sink.piece(p, q, s, int(Kind::Tag))) {
                        return s;
                    }
                    enter(make_state(Mode::Tag), q);
                } else if (opens_cdata(t, p)) {
                    const qsizetype q = p + kCDataOpen.size();
                    if (!sink.piece(p, q, s, int(Kind::CData))) {
                        return s;
                    }
                    enter(make_state(Mode::CData), q);
                } else if (c1 == u'!' && at(t, p + 2) == u'-' && at(t, p + 3) == u'-') {
                    qsizetype q = p + 4;
                    // "<!-->" and "<!--->" are whole (empty) comments.
                    const qsizetype shut = at(t, q) == u'>'                           ? q + 1
                                           : at(t, q) == u'-' && at(t, q + 1) == u'>' ? q + 2
                                                                                      : -1;
                    if (shut > 0) {
                        if (!sink.piece(p, shut, s, int(Kind::Comment))) {
                            return s;
                        }
                        enter(kPageStart, shut);
                    } else {
                        if (!sink.piece(p, q, s, int(Kind::Comment))) {
                            return s;
                        }
                        enter(make_state(Mode::Comment), q);
                    }
                } else {
                    // "<!" and "<?": a declaration (or what a browser reads as a comment)
                    // up to the next ">".
                    if (!sink.piece(p, p + 2, s, int(Kind::Declaration))) {
                        return s;
                    }
                    enter(make_state(Mode::Declaration), p + 2);
                }
                break;
            }
            case Mode::Tag:
                if (is_space(c)) {
                    if (!spaces()) {
                        return s;
                    }
                } else if (c == u'>') {
                    if (!close_tag()) {
                        return s;
                    }
                } else if (c == u'/') {
                    if (!sink.piece(pos, pos + 1, s, int(Kind::Tag))) {
                        return s;
                    }
                    ++pos;
                } else {
                    // An attribute name; a first "=" belongs to it.
                    qsizetype q = pos + 1;
                    while (q < n) {
                        const char16_t d = t[q].unicode();
                        if (is_space(d) || d == u'/' || d == u'>' || d == u'=') {
                            break;
                        }
                        ++q;
                    }
                    if (!sink.piece(pos, q, s, int(Kind::Attribute))) {
                        return s;
                    }
                    enter(make_state(Mode::AfterName, el), q);
                }
                break;
            case Mode::AfterName:
                if (is_space(c)) {
                    if (!spaces()) {
                        return s;
                    }
                } else if (c == u'=') {
                    if (!sink.piece(pos, pos + 1, s, int(Kind::Attribute))) {
                        return s;
                    }
                    enter(make_state(Mode::BeforeValue, el), pos + 1);
                } else if (c == u'>') {
                    if (!close_tag()) {
                        return s;
                    }
                } else {
                    s = make_state(Mode::Tag, el);  // the next attribute
                }
                break;
            case Mode::BeforeValue:
                if (is_space(c)) {
                    if (!spaces()) {
                        return s;
                    }
                } else if (c == u'"' || c == u'\'') {
                    if (!sink.piece(pos, pos + 1, s, int(Kind::Value))) {
                        return s;
                    }
                    enter(make_state(c == u'"' ? Mode::DoubleQuoted : Mode::SingleQuoted, el),
                          pos + 1);
                } else if (c == u'>') {
                    if (!close_tag()) {
                        return s;
                    }
                } else {
                    qsizetype q = pos + 1;
                    while (q < n && !is_space(t[q].unicode()) && t[q] != u'>') {
                        ++q;
                    }
                    if (!sink.piece(pos, q, s, int(Kind::Value))) {
                        return s;
                    }
                    enter(make_state(Mode::Tag, el), q);
                }
                break;
            case Mode::DoubleQuoted:
            case Mode::SingleQuoted: {
                const char16_t quote = mode_of(s) == Mode::DoubleQuoted ? u'"' : u'\'';
                const qsizetype limit = std::min(n, pos + kChunk);
                const qsizetype q = find(t, quote, pos, limit);
                const qsizetype end = q < 0 ? limit : q + 1;
                if (!sink.piece(pos, end, s, int(Kind::Value))) {
                    return s;
                }
                if (q < 0) {
                    pos = end;
                } else {
                    enter(make_state(Mode::Tag, el), end);
                }
                break;
            }
            case Mode::Comment:
            case Mode::Declaration:
            case Mode::CData: {
                const Mode mode = mode_of(s);
                // A comment ends at "-->", a CDATA section at "]]>", a declaration at ">";
                // the two characters before the ">" must not belong to the opening.
                const char16_t mark = mode == Mode::Comment ? u'-' : u']';
                const int kind = int(mode == Mode::Comment ? Kind::Comment
                                     : mode == Mode::CData ? Kind::CData
                                                           : Kind::Declaration);
                const qsizetype limit = std::min(n, pos + kChunk);
                qsizetype g = pos;
                while ((g = find(t, u'>', g, limit)) >= 0) {
                    if (mode == Mode::Declaration ||
                        (g - 2 >= mode_start && t[g - 1] == mark && t[g - 2] == mark)) {
                        break;
                    }
                    ++g;
                }
                const qsizetype end = g < 0 ? limit : g + 1;
                if (!sink.piece(pos, end, s, kind)) {
                    return s;
                }
                if (g < 0) {
                    pos = end;
                } else {
                    enter(kPageStart, end);
                }
                break;
            }
            case Mode::RawText: {
                const QLatin1StringView name = kRawNames[std::size_t(el)];
                // Textarea and title contents are page text to the colouring, which finds the
                // character references in them.
                const int kind = el == Element::Script  ? int(Kind::Script)
                                 : el == Element::Style ? int(Kind::Style)
                                                        : kPlain;
                const qsizetype limit = std::min(n, pos + kChunk);
                qsizetype p = pos;
                // "</script" (or "</style", ...) ends the contents when a space, "/" or ">"
                // follows it.
                while ((p = find(t, u'<', p, limit)) >= 0) {
                    if (at(t, p + 1) == u'/' && has_name_at(t, p + 2, name)) {
                        const char16_t after = at(t, p + 2 + name.size());
                        if (is_space(after) || after == u'/' || after == u'>') {
                            break;
                        }
                    }
                    ++p;
                }
                if (p < 0) {
                    if (!sink.piece(pos, limit, s, kind)) {
                        return s;
                    }
                    pos = limit;
                    break;
                }
                if (p > pos && !sink.piece(pos, p, s, kind)) {
                    return s;
                }
                const qsizetype q = p + 2 + name.size();
                if (!sink.piece(p, q, s, int(Kind::Tag))) {
                    return s;
                }
                enter(make_state(Mode::Tag), q);
                break;
            }
        }
    }
    return s;
}

struct Quiet {
    bool piece(qsizetype, qsizetype, State, int) { return true; }
};

// Collects the coloured spans, with the character references in page text and values.
struct Colours {
    QStringView t;
    std::vector<Span>& out;

    void add(qsizetype from, qsizetype to, Kind kind) {
        if (to <= from) {
            return;
        }
        if (!out.empty() && out.back().kind == kind &&
            out.back().start + out.back().length == from) {
            out.back().length += int(to - from);
            return;
        }
        out.push_back(Span{int(from), int(to - from), kind});
    }

    qsizetype entity_end(qsizetype amp, qsizetype limit) const {
        qsizetype q = amp + 1;
        const qsizetype last = std::min(limit, amp + kLongestEntity);
        if (q < last && t[q] == u'#') {
            ++q;
            const bool hex = q < last && (t[q] == u'x' || t[q] == u'X');
            if (hex) {
                ++q;
            }
            const qsizetype digits = q;
            while (q < last && (hex ? is_hex(t[q].unicode()) : is_digit(t[q].unicode()))) {
                ++q;
            }
            if (q == digits) {
                return -1;
            }
        } else {
            const qsizetype name = q;
            while (q < last && (is_letter(t[q].unicode()) || is_digit(t[q].unicode()))) {
                ++q;
            }
            if (q == name) {
                return -1;
            }
        }
        return q < last && t[q] == u';' ? q + 1 : -1;
    }

    bool piece(qsizetype from, qsizetype to, State, int kind) {
        if (kind != kPlain && kind != int(Kind::Value)) {
            add(from, to, Kind(kind));
            return true;
        }
        qsizetype p = from;
        qsizetype amp = from;
        while ((amp = find(t, u'&', amp, to)) >= 0) {
            const qsizetype end = entity_end(amp, to);
            if (end < 0) {
                ++amp;
                continue;
            }
            if (kind == int(Kind::Value)) {
                add(p, amp, Kind::Value);
            }
            add(amp, end, Kind::Entity);
            p = amp = end;
        }
        if (kind == int(Kind::Value)) {
            add(p, to, Kind::Value);
        }
        return true;
    }
};

}  // namespace

State scan(QStringView text, State start, std::vector<Span>* spans) {
    if (spans == nullptr) {
        Quiet quiet;
        return run(text, 0, start, quiet);
    }
    Colours colours{text, *spans};
    return run(text, 0, start, colours);
}

namespace {

struct Forward {
    const std::function<bool(const Piece&)>& found;
    bool piece(qsizetype from, qsizetype to, State s, int kind) {
        return found(Piece{from, to, s, kind});
    }
};

}  // namespace

State scan_pieces(QStringView text, State start, const std::function<bool(const Piece&)>& found) {
    Forward forward{found};
    return run(text, 0, start, forward);
}

QString state_name(State s) {
    static const char* const kModes[] = {"text",         "tag",          "aftername", "beforevalue",
                                         "doublequoted", "singlequoted", "comment",   "declaration",
                                         "rawtext",      "cdata"};
    const auto mode = std::size_t(mode_of(s));
    QString name = QString::fromLatin1(mode < std::size(kModes) ? kModes[mode] : "?");
    const auto el = std::size_t(element_of(s));
    if (el > 0 && el < std::size(kRawNames)) {
        name += u'/' + QString(kRawNames[el]);
    }
    return name;
}

QString kind_name(Kind k) {
    static const char* const kKinds[] = {"tag",         "attr",   "value", "comment", "entity",
                                         "declaration", "script", "style", "cdata"};
    const auto i = std::size_t(k);
    return QString::fromLatin1(i < std::size(kKinds) ? kKinds[i] : "?");
}

// ---- line states ----

namespace {

// Records the state of the line starts that the pieces pass, as runs. With the runs as they
// stood (in the offsets of the present text) it stops at the first line start from stop_from
// on whose state is what it was; with a budget it pauses at the first line start after that
// many characters.
struct RunSink {
    using Run = LineStates::Run;
    QStringView t;
    std::vector<Run> out;
    State last;
    qsizetype next_nl;
    const std::vector<Run>* old = nullptr;
    qsizetype stop_from = 0;
    qsizetype pause_after = -1;  // offset beyond which the next line start pauses the scan
    qsizetype stopped_at = -1;
    qsizetype paused_at = -1;
    State paused_state = kPageStart;

    std::size_t old_index(qsizetype offset) const {
        const auto it = std::upper_bound(old->begin(), old->end(), offset,
                                         [](qsizetype o, const Run& r) { return o < r.offset; });
        return it == old->begin() ? 0 : std::size_t(it - old->begin()) - 1;
    }

    // The first line start in [first, to] (first itself is one), not before stop_from, at
    // which the state was s.
    qsizetype matching_line_start(qsizetype first, qsizetype to, State s) const {
        qsizetype q = first;
        if (q < stop_from) {
            const qsizetype nl = find(t, u'\n', stop_from - 1, to);
            if (nl < 0) {
                return -1;
            }
            q = nl + 1;
        }
        std::size_t i = old_index(q);
        if ((*old)[i].state == s) {
            return q;
        }
        for (++i; i < old->size() && (*old)[i].offset <= to; ++i) {
            if ((*old)[i].state == s) {
                return (*old)[i].offset;
            }
        }
        return -1;
    }

    bool piece(qsizetype, qsizetype to, State s, int) {
        if (next_nl < 0 || next_nl >= to) {
            return true;
        }
        // Every line start in (from, to] is in state s; those up to last are taken now.
        const qsizetype first = next_nl + 1;
        qsizetype last_start = to;
        if (pause_after >= 0 && to > pause_after) {
            qsizetype pause = first;
            if (first <= pause_after) {
                const qsizetype nl = find(t, u'\n', pause_after, to);
                pause = nl < 0 ? -1 : nl + 1;
            }
            if (pause == first) {
                paused_at = first;
                paused_state = s;
                return false;
            }
            if (pause > 0) {
                paused_at = pause;
                paused_state = s;
                last_start = pause - 1;
            }
        }
        if (s != last) {
            out.push_back(Run{int(first), s});
            last = s;
        }
        if (old != nullptr && last_start >= stop_from) {
            const qsizetype q = matching_line_start(first, last_start, s);
            if (q >= 0) {
                paused_at = -1;
                stopped_at = q;
                return false;
            }
        }
        if (paused_at >= 0) {
            return false;
        }
        next_nl = to < t.size() ? t.indexOf(QChar(u'\n'), to) : -1;
        return true;
    }
};

}  // namespace

void LineStates::clear() {
    runs_.assign(1, Run{0, kPageStart});
    pending_ = false;
}

std::size_t LineStates::run_index(int offset) const {
    const auto it = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                     [](int o, const Run& r) { return o < r.offset; });
    return it == runs_.begin() ? 0 : std::size_t(it - runs_.begin()) - 1;
}

State LineStates::at(int line_start) const {
    return runs_[run_index(line_start)].state;
}

void LineStates::reset(QStringView text) {
    RunSink sink{text, {}, kPageStart, text.indexOf(QChar(u'\n'))};
    run(text, 0, kPageStart, sink);
    clear();
    runs_.insert(runs_.end(), sink.out.begin(), sink.out.end());
}

int LineStates::update(QStringView text, int from, int removed, int added, qsizetype budget) {
    const qsizetype n = text.size();
    from = int(std::clamp<qsizetype>(from, 0, n));
    const qsizetype delta = qsizetype(added) - removed;
    const qsizetype old_end = qsizetype(from) + removed;
    // The runs in the offsets of the new text. Those of line starts inside the change go, as
    // the scan below passes all of them again; the line starts after the change keep the
    // states they had.
    const State tail = at(int(std::min<qsizetype>(old_end, INT_MAX)));
    const auto by_offset = [](qsizetype o, const Run& r) { return o < r.offset; };
    const auto gone = std::upper_bound(runs_.begin(), runs_.end(), qsizetype(from), by_offset);
    const auto kept = std::upper_bound(gone, runs_.end(), old_end, by_offset);
    for (auto it = kept; it != runs_.end(); ++it) {
        it->offset = int(it->offset + delta);
    }
    const auto at_gap = runs_.erase(gone, kept);
    const qsizetype after = qsizetype(from) + added + 1;
    if (std::prev(at_gap)->state != tail && (at_gap == runs_.end() || at_gap->offset > after)) {
        runs_.insert(at_gap, Run{int(after), tail});
    }

    const qsizetype line = from == 0 ? 0 : text.lastIndexOf(QChar(u'\n'), from - 1) + 1;
    qsizetype start = line;
    State state = at(int(line));
    qsizetype stop_from = qsizetype(from) + added + 1;
    // A scan still paused after an earlier change: this one must get past that change too,
    // and where it ends before the old frontier, the paused scan goes on from there later.
    qsizetype kept_frontier = -1;
    State kept_state = kPageStart;
    if (pending_) {
        if (until_ > old_end) {
            stop_from = std::max(stop_from, until_ + delta);
        }
        if (frontier_ <= from) {
            start = frontier_;
            state = frontier_state_;
        } else if (frontier_ > old_end) {
            kept_frontier = frontier_ + delta;
            kept_state = frontier_state_;
        }
    }
    pending_ = false;
    const int end = scan_from(text, start, state, stop_from, budget);
    if (kept_frontier >= 0) {
        if (pending_) {
            until_ = std::max(until_, kept_frontier);
        } else if (end < kept_frontier && end < n) {
            pending_ = true;
            frontier_ = kept_frontier;
            frontier_state_ = kept_state;
            until_ = stop_from;
        }
    }
    return end;
}

int LineStates::resume(QStringView text, qsizetype budget) {
    if (!pending_) {
        return -1;
    }
    pending_ = false;
    return scan_from(text, frontier_, frontier_state_, until_, budget);
}

int LineStates::ensure(QStringView text, int offset) {
    int end = -1;
    while (pending_ && frontier_ <= offset) {
        end = std::max(end, resume(text, std::max<qsizetype>(offset - frontier_ + 1, 4096)));
    }
    return end;
}

int LineStates::scan_from(QStringView text, qsizetype start, State state, qsizetype stop_from,
                          qsizetype budget) {
    // The runs stay as they are during the scan, which compares with them.
    RunSink sink{text, {}, state, text.indexOf(QChar(u'\n'), start)};
    sink.old = &runs_;
    sink.stop_from = stop_from;
    sink.pause_after = budget >= 0 ? start + budget : -1;
    run(text, start, state, sink);

    // The runs from the one holding the start up to where the scan ended are replaced: by
    // that run (holding the state the scan started with), the fresh ones, and at a pause the
    // old state of the frontier.
    const std::size_t head = run_index(int(start));
    std::vector<Run> fresh;
    fresh.reserve(sink.out.size() + 2);
    fresh.push_back(runs_[head]);
    if (fresh.back().state != state) {
        if (fresh.back().offset == start) {
            fresh.back().state = state;
            if (head > 0 && runs_[head - 1].state == state) {
                fresh.pop_back();
            }
        } else {
            fresh.push_back(Run{int(start), state});
        }
    }
    fresh.insert(fresh.end(), sink.out.begin(), sink.out.end());
    qsizetype end = text.size();
    std::size_t tail = runs_.size();
    if (sink.stopped_at >= 0) {
        end = sink.stopped_at;
        tail = sink.old_index(end) + 1;
    } else if (sink.paused_at >= 0) {
        end = sink.paused_at;
        tail = sink.old_index(end) + 1;
        pending_ = true;
        frontier_ = sink.paused_at;
        frontier_state_ = sink.paused_state;
        until_ = stop_from;
        // Line starts from the frontier on keep their old states until the scan gets there.
        const State old_there = runs_[tail - 1].state;
        const State before = fresh.empty() ? runs_[head - 1].state : fresh.back().state;
        if (old_there != before) {
            fresh.push_back(Run{int(end), old_there});
        }
    }
    const auto first = runs_.begin() + qsizetype(head);
    runs_.insert(runs_.erase(first, runs_.begin() + qsizetype(tail)), fresh.begin(), fresh.end());
    return int(end);
}

}  // namespace kalvane::html
