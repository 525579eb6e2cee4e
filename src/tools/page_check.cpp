/*
 * Runs a page's text through the Tidy library and gathers its errors and warnings as findings.
 * check_page encodes the text, sets the checker up and parses; Tidy meanwhile calls collect for
 * its messages, and collect reaches the findings vector through the document's app data. offset_of
 * turns a line and column back into a position in the text.
 */
#include "tools/page_check.h"

#include <tidy.h>
#include <tidybuffio.h>

#include <algorithm>

namespace kalvane {
namespace {

Bool TIDY_CALL collect(TidyMessage message) {
    auto* out = static_cast<std::vector<PageFinding>*>(tidyGetAppData(tidyGetMessageDoc(message)));
    const TidyReportLevel level = tidyGetMessageLevel(message);
    const bool error = level == TidyError || level == TidyBadDocument || level == TidyFatal;
    if (out != nullptr && (error || level == TidyWarning)) {
        out->push_back(PageFinding{std::max(0, tidyGetMessageLine(message)),
                                   std::max(0, tidyGetMessageColumn(message)),
                                   error ? QStringLiteral("Error") : QStringLiteral("Warning"),
                                   QString::fromUtf8(tidyGetMessageDefault(message))});
    }
    return no;  // nothing goes to the checker's own output
}

}  // namespace

std::vector<PageFinding> check_page(const QString& text, Encoding encoding) {
    // Windows-1252 as such; every other page as UTF-8, which holds all its characters one for
    // one, so that the checker's lines and columns are the editor's.
    TextFormat format;
    format.encoding = encoding == Encoding::Windows1252 ? encoding : Encoding::Utf8;
    format.bom = false;
    format.line_end = LineEnd::Lf;
    const QByteArray bytes = encode_text_file(text, &format);

    std::vector<PageFinding> findings;
    TidyDoc doc = tidyCreate();
    tidySetAppData(doc, &findings);
    tidySetMessageCallback(doc, collect);
    TidyBuffer errors;
    tidyBufInit(&errors);
    tidySetErrorBuffer(doc, &errors);
    tidyOptSetInt(doc, TidyTabSize, 1);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    // Lifts Tidy's limit on the number of errors shown, which is small by default.
    tidyOptSetInt(doc, TidyShowErrors, 1'000'000);
    tidyOptSetBool(doc, TidyShowInfo, no);
    tidyOptSetBool(doc, TidyQuiet, yes);
    // Taken from format, which encode_text_file was given by pointer, and not from the parameter,
    // so that the name fits the bytes.
    tidySetInCharEncoding(doc, format.encoding == Encoding::Windows1252 ? "win1252" : "utf8");

    TidyBuffer input;
    tidyBufInit(&input);
    // Attaching does not copy: bytes must outlive the parse, and the buffer is later detached, not
    // freed, as it only borrows the memory.
    tidyBufAttach(&input, reinterpret_cast<byte*>(const_cast<char*>(bytes.constData())),
                  uint(bytes.size()));
    tidyParseBuffer(doc, &input);
    tidyCleanAndRepair(doc);
    tidyBufDetach(&input);
    tidyBufFree(&errors);
    tidyRelease(doc);
    return findings;
}

int offset_of(const QString& text, int line, int column) {
    qsizetype pos = 0;
    for (int l = 1; l < line; ++l) {
        const qsizetype nl = text.indexOf(u'\n', pos);
        if (nl < 0) {
            return int(text.size());
        }
        pos = nl + 1;
    }
    for (int c = 1; c < column && pos < text.size() && text[pos] != u'\n'; ++c) {
        pos += text[pos].isHighSurrogate() && pos + 1 < text.size() ? 2 : 1;
    }
    return int(pos);
}

}  // namespace kalvane
