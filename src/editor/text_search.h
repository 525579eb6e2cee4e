#pragma once
// Substring search over a plain-text buffer, used by EditorBuffer::Find on multi-megabyte pages.
// Ignoring case compares code points by simple case folding, as QString's case-insensitive
// comparison does.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace kalvane {

struct TextSearch {
    bool match_case = false;
    // The match may not touch a letter, digit or underscore on either side.
    bool whole_word = false;
};

// Whether the length characters at pos of text form a whole word: no letter, digit or
// underscore touches them on either side.
bool whole_word_at(QStringView text, qsizetype pos, qsizetype length);

// One byte per character, the same for characters that are equal ignoring case: the folded
// character itself when it is ASCII, a hash of it otherwise. A search scans these first, half
// the bytes of the text, and compares in full only where they match.
char fold_key(char16_t c);
QByteArray fold_keys(QStringView text);

// Offset of the first occurrence of needle that starts at or after from and ends at or before to,
// or -1. keys is fold_keys(text), kept up to date beside the text. The characters around a match
// that decide whole words are read from the whole of text, also outside [from, to). An empty
// needle is never found.
qsizetype find_text(QStringView text, QByteArrayView keys, QStringView needle, qsizetype from,
                    qsizetype to, TextSearch how);
// The same, working the keys out on the way.
qsizetype find_text(QStringView text, QStringView needle, qsizetype from, qsizetype to,
                    TextSearch how);

// Plain search with the same meaning through QStringView::indexOf, kept as the reference the
// fast path is tested against and as its fallback for needles it cannot filter.
qsizetype find_text_simple(QStringView text, QStringView needle, qsizetype from, qsizetype to,
                           TextSearch how);

}  // namespace kalvane
