#pragma once
// Texts for the markup tests with their positions marked in them: "|" is the caret and "^"
// another place (a partner, the end of an element); both are taken out.

#include <QString>

namespace kalvane::markup::test {

struct Marked {
    QString text;
    qsizetype caret = -1;
    qsizetype mark = -1;
};

inline Marked marked(const QString& with_marks) {
    Marked m;
    for (const QChar c : with_marks) {
        if (c == u'|') {
            m.caret = m.text.size();
        } else if (c == u'^') {
            m.mark = m.text.size();
        } else {
            m.text += c;
        }
    }
    return m;
}

}  // namespace kalvane::markup::test
