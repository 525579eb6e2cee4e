#pragma once
// The page check runs in a helper process, the program itself started with a hidden option, so
// that a checker that overruns its stack on a deeply nested page, or fails in any other way,
// ends that process and never the editor. The helper reads the text on its standard input and
// writes what it found to its standard output, one line each, then "end".

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/text_codec.h"
#include "tools/page_check.h"

namespace kalvane {

// The option that makes the program the helper: "--page-check-helper ENCODING", the first
// argument, the encoding as the number of Encoding.
inline const char* const kPageCheckHelperOption = "--page-check-helper";
QStringList page_check_helper_arguments(Encoding encoding);
// What the helper reads: the text as UTF-16 in the machine's byte order, which keeps every
// character, lone surrogates included.
QByteArray page_check_request(const QString& text);

// What the helper answers.
struct PageCheckAnswer {
    bool complete = false;    // it wrote its last line
    qsizetype too_deep = -1;  // the page's nesting when it was too deep to check
    std::vector<PageFinding> findings;
};
QByteArray page_check_answer_bytes(const PageCheckAnswer& answer);
PageCheckAnswer parse_page_check_answer(const QByteArray& bytes);

// The helper's work: the answer for text, checked on a thread with a stack of stack_bytes (less
// where the system cannot give that much).
PageCheckAnswer answer_page_check(const QString& text, Encoding encoding, qsizetype stack_bytes);
// The stack the helper asks for.
inline constexpr qsizetype kPageCheckStack = qsizetype(1) << 30;

// The helper process's main: reads standard input, writes standard output; the exit code.
int run_page_check_helper(const QString& encoding);

// What the list says instead of findings.
QString too_deep_text(qsizetype levels);
inline const char* const kCheckerStopped =
    "The checker stopped unexpectedly; the page was not checked.";
QString checker_not_started_text(const QString& reason);

}  // namespace kalvane
