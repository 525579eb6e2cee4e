/*
 * Turns template notation and caret escapes into plain text, each in one pass from left to right.
 */
#include "tags/template.h"

namespace kalvane {

SplitTemplate split_template(const QString& q) {
    SplitTemplate out;
    QString* side = &out.head;
    for (QChar c : q) {
        // Once side points at the tail this test fails, so "a|b|c" gives head "a" and tail "b|c".
        if (c == u'|' && side == &out.head) {
            side = &out.tail;
            continue;
        }
        side->append(c == u'`' ? QChar(u'\n') : c);
    }
    return out;
}

QString Translate_Specials(const QString& a) {
    QString out;
    out.reserve(a.size());
    const qsizetype n = a.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = a.at(i);
        // The bound on i keeps a caret at the very end as an ordinary character.
        if (c == u'^' && i + 1 < n) {
            const QChar next = a.at(i + 1).toUpper();
            if (next == u'P' || next == u'J') {
                out.append(u'\n');
                ++i;
                continue;
            }
            if (next == u'T') {
                out.append(u'\t');
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

}  // namespace kalvane
