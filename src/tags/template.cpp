/*
 * Fills head, then tail after the first bar: "a|b|c" gives "a" and "b|c"; without one, tail stays
 * empty.
 */
#include "tags/template.h"

namespace kalvane {

SplitTemplate split_template(const QString& q) {
    SplitTemplate out;
    QString* side = &out.head;
    for (QChar c : q) {
        if (c == u'|' && side == &out.head) {
            side = &out.tail;
            continue;
        }
        side->append(c == u'`' ? QChar(u'\n') : c);
    }
    return out;
}

}  // namespace kalvane
