/*
 * Compiles patterns, finds their matches in UTF-16 text and builds the replacements.
 * PatternSubject first makes the text valid without moving any offset; find_pattern then finds one
 * match, and for_each_match repeats it, with next_pass_start choosing each new position.
 * pattern_edits runs such a pass and gathers positions and expanded replacements. Matching reads
 * the subject's view(), while groups are copied from its text(), so lone surrogates survive a
 * replacement.
 */
#include "search/pattern_search.h"

#include <QChar>
#include <algorithm>

#include "editor/text_search.h"

namespace kalvane {
namespace {

// Line feeds are the only line breaks the texts hold, whatever newline convention the
// pattern library was built with; the verb costs the pattern five characters at its front.
constexpr QStringView kNewlineVerb = u"(*LF)";

// One character on from pos: a surrogate pair is one.
qsizetype step_over(QStringView text, qsizetype pos) {
    // The bounds test comes first, so pos may equal size(): the result is then size() + 1, which
    // ends a pass after an empty match at the end of the text.
    if (pos + 1 < text.size() && QChar::isHighSurrogate(text[pos].unicode()) &&
        QChar::isLowSurrogate(text[pos + 1].unicode())) {
        return pos + 2;
    }
    return pos + 1;
}

QString normalized(QString text) {
    if (text.contains(u'\r')) {
        // Pairs go first; replacing single carriage returns before them would turn each "\r\n"
        // into two line feeds.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
    }
    return text;
}

}  // namespace

QRegularExpression compile_pattern(const QString& pattern, bool match_case) {
    QRegularExpression::PatternOptions options =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!match_case) {
        options |= QRegularExpression::CaseInsensitiveOption;
    }
    // PCRE2 accepts such a verb only at the very start of a pattern, so nothing may be put before
    // it.
    QRegularExpression re(kNewlineVerb.toString() + pattern, options);
    if (re.isValid()) {
        re.optimize();
    }
    return re;
}

QString invalid_pattern_message(const QRegularExpression& re) {
    const QStringView typed =
        QStringView(re.pattern())
            .sliced(re.pattern().startsWith(kNewlineVerb) ? kNewlineVerb.size() : 0);
    // Takes the verb's length off the offset. For "a(", stored as "(*LF)a(", an error offset of 7
    // becomes 2, and the message names character 3. The clamp covers offsets that fall inside the
    // verb.
    qsizetype offset = re.patternErrorOffset() - (re.pattern().size() - typed.size());
    offset = std::clamp<qsizetype>(offset, 0, typed.size());
    qsizetype characters = 0;
    for (qsizetype i = 0; i < offset; i = step_over(typed, i)) {
        ++characters;
    }
    return QStringLiteral("The pattern is not valid: %1 (at character %2).")
        .arg(re.errorString())
        .arg(characters + 1);
}

PatternSubject::PatternSubject(QStringView text) : text_(text), view_(text) {
    if (text.isValidUtf16()) {
        return;
    }
    fixed_ = text.toString();
    char16_t* c = reinterpret_cast<char16_t*>(fixed_.data());
    const qsizetype n = fixed_.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Steps over a proper pair whole, so that its low half is not taken for a lone surrogate
        // on the next round.
        if (QChar::isHighSurrogate(c[i]) && i + 1 < n && QChar::isLowSurrogate(c[i + 1])) {
            ++i;
        } else if (QChar::isSurrogate(c[i])) {
            c[i] = 0xFFFD;
        }
    }
    // Taken only after the edits. It points into this object's own fixed_, so a member-wise copy
    // would be left viewing another object's buffer.
    view_ = fixed_;
}

PatternMatch find_pattern(const PatternSubject& s, const QRegularExpression& re, qsizetype from,
                          qsizetype to, bool whole_word) {
    const QStringView view = s.view();
    const qsizetype n = view.size();
    // Limits only where a match may end; the matcher still gets the whole view, so lookaheads can
    // see past it.
    const qsizetype end = to < 0 ? n : std::min(to, n);
    qsizetype pos = std::clamp<qsizetype>(from, 0, n);
    // Never start between the halves of a pair.
    if (pos > 0 && pos < n && QChar::isLowSurrogate(view[pos].unicode()) &&
        QChar::isHighSurrogate(view[pos - 1].unicode())) {
        // Moves forward rather than back, so that no match starts before from.
        ++pos;
    }
    // Includes end itself, so that an empty match there, such as that of `$`, is still found.
    while (pos <= end) {
        // The subject is valid UTF-16 (PatternSubject saw to it): checking it again at every
        // call would read the whole text each time.
        QRegularExpressionMatch m = re.match(view, pos, QRegularExpression::NormalMatch,
                                             QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!m.hasMatch()) {
            return {};
        }
        const qsizetype start = m.capturedStart();
        const qsizetype length = m.capturedLength();
        // A match that runs too far is not shortened: `a+` over "aaab" with to at 2 finds [0, 3),
        // then [1, 3), then [2, 3), rejects them all and returns nothing, although "aa" would fit.
        if (start + length > end || (whole_word && !whole_word_at(view, start, length))) {
            // Any later match would start beyond end, so none could fit.
            if (start >= end) {
                return {};
            }
            pos = step_over(view, start);
            continue;
        }
        return {start, length, std::move(m)};
    }
    return {};
}

qsizetype next_pass_start(QStringView text, const PatternMatch& m) {
    return m.length > 0 ? m.end() : step_over(text, m.start);
}

void for_each_match(const PatternSubject& s, const QRegularExpression& re, qsizetype from,
                    qsizetype to, bool whole_word,
                    const std::function<bool(const PatternMatch&)>& found,
                    const std::atomic<bool>* stop) {
    qsizetype pos = from;
    while (pos <= s.view().size()) {
        // Polled only between searches, so a single long match is not interrupted. Relaxed order
        // is enough because only the flag's own value is used.
        if (stop && stop->load(std::memory_order_relaxed)) {
            return;
        }
        const PatternMatch m = find_pattern(s, re, pos, to, whole_word);
        if (!m.found() || !found(m)) {
            return;
        }
        // `a*` over "aab" gives [0, 2), then empty matches at 2 and 3; pos becomes 4, past the
        // size of 3, and the loop ends.
        pos = next_pass_start(s.view(), m);
    }
}

ReplacementTemplate::ReplacementTemplate(const QString& typed) {
    QString literal;
    const auto flush = [&] {
        if (!literal.isEmpty()) {
            // Line breaks are normalized on the gathered run, where both halves of a "\r\n" can be
            // seen together.
            pieces_.push_back({normalized(literal), -1});
            literal.clear();
        }
    };
    const qsizetype n = typed.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = typed[i];
        // The null QChar after the last character matches no escape, so a trailing backslash or
        // dollar sign stays literal.
        const QChar next = i + 1 < n ? typed[i + 1] : QChar();
        // Takes exactly one digit: "$12" is group 1 followed by a literal "2".
        if ((c == u'\\' || c == u'$') && next >= u'0' && next <= u'9') {
            flush();
            pieces_.push_back({QString(), next.unicode() - u'0'});
            fixed_ = false;
            ++i;
        } else if (c == u'\\' && (next == u'n' || next == u't' || next == u'\\' || next == u'$')) {
            // Consuming both characters keeps the second backslash of `\\1` from starting a group
            // reference; the result is the literal text `\1`.
            literal.append(next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next);
            ++i;
        } else {
            literal.append(c);
        }
    }
    flush();
}

void ReplacementTemplate::append_to(QString& out, const PatternSubject& s,
                                    const PatternMatch& m) const {
    for (const Piece& p : pieces_) {
        if (p.group < 0) {
            // A group number beyond the last captured one adds nothing, and neither does a group
            // inside that range that took no part, whose start is -1.
            out.append(p.literal);
        } else if (p.group <= m.groups.lastCapturedIndex()) {
            const qsizetype start = m.groups.capturedStart(p.group);
            if (start >= 0) {
                out.append(s.text().sliced(start, m.groups.capturedLength(p.group)));
            }
        }
    }
}

QString ReplacementTemplate::expand(const PatternSubject& s, const PatternMatch& m) const {
    QString out;
    append_to(out, s, m);
    return out;
}

PatternEdits pattern_edits(QStringView text, const QRegularExpression& re,
                           const ReplacementTemplate& replacement, qsizetype from, qsizetype to,
                           bool whole_word, const std::atomic<bool>* stop) {
    PatternEdits edits;
    const PatternSubject subject(text);
    // The leading 0 gives pool_at one entry more than starts, so replacement i always has both
    // bounds. Replacements "x" and "" leave 0, 1, 1.
    edits.pool_at.push_back(0);
    for_each_match(
        subject, re, from, to, whole_word,
        [&](const PatternMatch& m) {
            edits.starts.push_back(int(m.start));
            edits.lengths.push_back(int(m.length));
            replacement.append_to(edits.pool, subject, m);
            edits.pool_at.push_back(edits.pool.size());
            return true;
        },
        stop);
    // After a stop this holds only the matches found until then, and nothing in it says so; a
    // caller has to check its own flag.
    return edits;
}

}  // namespace kalvane
