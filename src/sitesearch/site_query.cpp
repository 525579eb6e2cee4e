/*
 * Finds the matches of a query in one text and turns them into edits, and tests file names against
 * wildcard lists. A SiteMatcher prepares the query once, as a compiled pattern or a literal
 * needle, and both find_all and edits branch on that choice. The edits come in order of start,
 * which is what apply_edits needs to build the new text in a single pass.
 */
#include "sitesearch/site_query.h"

#include "editor/editor_buffer.h"
#include "platform/file_system.h"
#include "search/search_steps.h"

namespace kalvane {

// Empty parts are dropped, so "*.htm; ;*.css" gives two globs and ";" gives none, which
// matches_file_types takes as every name.
QStringList file_type_globs(const QString& types) {
    QStringList out;
    for (const QString& part : types.split(u';')) {
        const QString glob = part.trimmed();
        if (!glob.isEmpty()) {
            out << glob;
        }
    }
    return out;
}

bool matches_file_types(const QString& name, const QStringList& globs) {
    if (globs.isEmpty()) {
        return true;
    }
    for (const QString& glob : globs) {
        if (wildcard_match(name, glob)) {
            return true;
        }
    }
    return false;
}

// Copies the text between edits and puts each replacement in its place. For "abcabc" with [0, 1)
// to "xy" and [3, 4) to "", at goes 0, 1, 4 and the result is "xybcbc". Edits out of order or
// overlapping would make e.start - at negative, which sliced does not allow.
QString apply_edits(QStringView text, const std::vector<TextEdit>& edits) {
    qsizetype grown = 0;
    for (const TextEdit& e : edits) {
        grown += e.text.size() - e.length;
    }
    QString out;
    out.reserve(text.size() + std::max<qsizetype>(grown, 0));
    qsizetype at = 0;
    for (const TextEdit& e : edits) {
        out.append(text.sliced(at, e.start - at));
        out.append(e.text);
        at = e.start + e.length;
    }
    out.append(text.sliced(at));
    return out;
}

// Literal texts get their line breaks normalized to match the searched text; a pattern is compiled
// as typed.
SiteMatcher::SiteMatcher(const SiteQuery& query) : query_(query) {
    how_.match_case = query.match_case;
    how_.whole_word = query.whole_word;
    if (query.regex) {
        re_ = compile_pattern(query.search, query.match_case);
        template_ = ReplacementTemplate(query.replacement);
    } else {
        needle_ = normalized_breaks(query.search);
        replacement_ = normalized_breaks(query.replacement);
    }
}

bool SiteMatcher::valid() const {
    return query_.regex ? re_.isValid() : !needle_.isEmpty();
}

QString SiteMatcher::invalid_message() const {
    return query_.regex && !re_.isValid() ? invalid_pattern_message(re_) : QString();
}

// An invalid query or a max of 0 gives no matches. When stop is raised, those found so far are
// returned.
std::vector<Span> SiteMatcher::find_all(QStringView text, qsizetype max,
                                        const std::atomic<bool>* stop) const {
    std::vector<Span> out;
    if (!valid() || max <= 0) {
        return out;
    }
    if (query_.regex) {
        const PatternSubject subject(text);
        for_each_match(
            subject, re_, 0, -1, query_.whole_word,
            [&](const PatternMatch& m) {
                out.push_back({m.start, m.length});
                return qsizetype(out.size()) < max;
            },
            stop);
        return out;
    }
    const QByteArray keys = fold_keys(text);
    const qsizetype m = needle_.size();
    // The next search begins behind the whole match, so "aa" in "aaaa" is found at 0 and 2, not at
    // 1.
    for (qsizetype q = find_text(text, keys, needle_, 0, text.size(), how_); q >= 0;
         q = find_text(text, keys, needle_, q + m, text.size(), how_)) {
        out.push_back({q, m});
        if (qsizetype(out.size()) >= max || (stop && stop->load(std::memory_order_relaxed))) {
            break;
        }
    }
    return out;
}

std::vector<TextEdit> SiteMatcher::edits(QStringView text, const std::atomic<bool>* stop) const {
    std::vector<TextEdit> out;
    if (!valid()) {
        return out;
    }
    if (query_.regex) {
        const PatternEdits found =
            pattern_edits(text, re_, template_, 0, -1, query_.whole_word, stop);
        out.reserve(std::size_t(found.count()));
        for (int i = 0; i < found.count(); ++i) {
            // toString makes a copy, so the edits stay usable after found is gone.
            out.push_back({found.starts[i], found.lengths[i], found.replacement(i).toString()});
        }
        return out;
    }
    const QByteArray keys = fold_keys(text);
    const std::vector<int> at = replace_all_matches(text, keys, needle_, replacement_, 0, -1, how_);
    out.reserve(at.size());
    // Only the starts are returned, as the length and the replacement are the same for each
    // literal match.
    for (const int start : at) {
        out.push_back({start, needle_.size(), replacement_});
    }
    return out;
}

}  // namespace kalvane
