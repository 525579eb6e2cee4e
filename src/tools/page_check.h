#pragma once
// The page check: the errors and warnings that the HTML checker library finds in a page's
// text, with their places in editor terms (1-based line and column, a tab one column).

#include <QString>
#include <vector>

#include "platform/text_codec.h"

namespace kalvane {

struct PageFinding {
    int line = 0;      // 1-based; 0 when the finding has no place
    int column = 0;    // 1-based, in characters
    QString severity;  // "Error" or "Warning"
    QString message;
    bool operator==(const PageFinding&) const = default;
};

// Checks text (line breaks "\n"), handed to the checker in Windows-1252 when that is the
// page's encoding and it holds the text, else in UTF-8 (UTF-16, UTF-32 and declared charsets
// too). Never changes the text. Errors and warnings only, in the order found.
std::vector<PageFinding> check_page(const QString& text, Encoding encoding);

// The offset in text of 1-based line and column (columns count characters, so a character
// outside the Basic Multilingual Plane is one column); clamped to the line and the text.
int offset_of(const QString& text, int line, int column);

// What the list says for a clean page.
inline const char* const kNoFindings = "No errors or warnings found.";

}  // namespace kalvane
