#pragma once
// Substring search over a plain-text buffer, used by EditorBuffer::Find on multi-megabyte pages.
// Ignoring case compares code points by simple case folding, as QString's case-insensitive
// comparison does.

#include <QStringView>

namespace kalvane {

struct TextSearch {
    bool match_case = false;
    // The match may not touch a letter, digit or underscore on either side.
    bool whole_word = false;
};

// Offset of the first occurrence of needle that starts at or after from and ends at or before to,
// or -1. The characters around a match that decide whole words are read from the whole of text,
// also outside [from, to). An empty needle is never found.
qsizetype find_text(QStringView text, QStringView needle, qsizetype from, qsizetype to,
                    TextSearch how);

// Plain one-by-one search with the same meaning, kept as the reference the fast path is tested
// against and as the fallback for needles it cannot filter.
qsizetype find_text_simple(QStringView text, QStringView needle, qsizetype from, qsizetype to,
                           TextSearch how);

}  // namespace kalvane
