#include "editor/joined_lines.h"

#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <vector>

#include "editor/editor_widget.h"
#include "editor/line_counter.h"
#include "editor/long_line_controller.h"
#include "editor/plain_text_mirror.h"

namespace kalvane {

namespace {

// From this many characters on, a text written whole keeps its lines in paragraphs of about
// kJoinedChars: the document fills a paragraph at a cost that hardly depends on its length,
// and holds some 130 bytes for each, so a page of short lines fills in a fraction of the time
// and in less memory.
constexpr qsizetype kJoinFrom = 1 << 20;
constexpr qsizetype kJoinedChars = 2'048;

// From this many characters on, a text written whole keeps the layout from measuring every
// paragraph (pin_widest_line).
constexpr qsizetype kPinFrom = 65'536;

}  // namespace

QString joined_lines(const QString& plain, qsizetype paragraph_chars) {
    QString out = plain;
    QChar* c = out.data();
    qsizetype start = 0;
    for (qsizetype i = out.indexOf(u'\n'); i >= 0; i = out.indexOf(u'\n', i + 1)) {
        if (i - start < paragraph_chars) {
            c[i] = QChar(QChar::LineSeparator);
        } else {
            start = i + 1;
        }
    }
    return out;
}

bool plain_document(const QTextDocument& doc) {
    if (!doc.rootFrame()->childFrames().isEmpty()) {
        return false;
    }
    int plain_char = -1;
    int plain_block = -1;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormatIndex() != plain_block) {
            if (!b.blockFormat().properties().isEmpty()) {
                return false;
            }
            plain_block = b.blockFormatIndex();
        }
        if (b.charFormatIndex() != plain_char) {
            if (!b.charFormat().properties().isEmpty()) {
                return false;
            }
            plain_char = b.charFormatIndex();
        }
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormatIndex() != plain_char) {
                if (!f.charFormat().properties().isEmpty()) {
                    return false;
                }
                plain_char = f.charFormatIndex();
            }
        }
    }
    return true;
}

JoinedLinesWriter::JoinedLinesWriter(QTextDocument& text, EditorWidget& widget,
                                     PlainTextMirror& mirror, LongLineController& long_lines,
                                     LineCounter& lines)
    : text_(text), widget_(widget), mirror_(mirror), long_lines_(long_lines), lines_(lines) {}

void JoinedLinesWriter::write(const QString& plain) {
    write_whole(plain, plain.size() >= kJoinFrom);
}

void JoinedLinesWriter::rewrite(const QString& plain) {
    rewriting_ = true;
    write_whole(plain, false);
    rewriting_ = false;
}

void JoinedLinesWriter::write_whole(const QString& plain, bool join) {
    // The document starts afresh, and its formats with it: the counts kept by format go.
    lines_.forget_kept();
    mirror_.expect_whole(plain);
    const bool long_line = has_long_line(plain, 0, plain.size());
    joined_ = join && !long_line;
    widget_.set_lines_joined(joined_);
    const QString filled = joined_ ? joined_lines(plain, kJoinedChars) : plain;
    if (long_line) {
        if (!long_lines_.shown()) {
            long_lines_.enter(false);
        }
        text_.setPlainText(filled);  // the copy is built from it
    } else if (long_lines_.shown()) {
        // The widget takes the text's document back once it holds no long line.
        long_lines_.leave_after([&] { text_.setPlainText(filled); });
    } else {
        // The document's own setPlainText leaves the layout to follow lazily, and the new text
        // takes no formatting of its own. The widget's caret stays at 0 (it would otherwise
        // follow the insertion to the end, laying out all of the text, and back). The widget's
        // setPlainText would also set the typing format on every character again, a walk over
        // the whole page that reports every character as changed.
        widget_.setCurrentCharFormat(QTextCharFormat());
        QTextCursor caret(&text_);
        caret.setKeepPositionOnInsert(true);
        widget_.setTextCursor(caret);
        long_lines_.fill_checked([&] { text_.setPlainText(filled); });
        widget_.setTextCursor(QTextCursor(&text_));
    }
    mirror_.expect_whole(QString());
    if (plain.size() >= kPinFrom) {
        pin_widest_line();
    }
}

void JoinedLinesWriter::separate(int from, int to) {
    if (!joined_) {
        return;
    }
    std::vector<int> breaks;
    for (QTextBlock b = text_.findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        const QString text = b.text();
        for (qsizetype i = text.indexOf(QChar::LineSeparator); i >= 0;
             i = text.indexOf(QChar::LineSeparator, i + 1)) {
            breaks.push_back(b.position() + int(i));
        }
    }
    if (breaks.empty()) {
        return;
    }
    QTextCursor c(&text_);
    c.beginEditBlock();
    // From the last, so that the offsets found stay where they were. The paragraph end goes
    // in after the separator, and then the separator goes: cursors on either side stay put.
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
        c.setPosition(*it + 1);
        c.insertBlock(c.blockFormat(), c.charFormat());
        c.setPosition(*it);
        c.setPosition(*it + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.endEditBlock();
}

void JoinedLinesWriter::pin_widest_line() {
    // The widget's layout remembers its widest paragraph, and whenever that one is laid out
    // narrower it measures every paragraph of the page for the next widest: tens of
    // milliseconds on a keystroke in a large page, and a layout object made for every
    // paragraph. Lines wrap at the width, so after a new width no paragraph is wider than the
    // widest the layout then assumes; what it must not remember is a paragraph that exists.
    // So a stand-in paragraph, one glyph too wide for any line, is laid out after the last and
    // joined to it; the layout keeps the number it had, one past the last paragraph, where
    // later edits keep it. The glyph goes again; nobody hears of these edits.
    QTextDocument* doc = widget_.document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
    if (layout == nullptr) {
        return;
    }
    const QSignalBlocker quiet_doc(doc);
    const QSignalBlocker quiet_layout(layout);
    const qreal target =
        std::max<qreal>(layout->documentSize().width(), widget_.viewport()->width()) + 2;
    QFont probe = doc->defaultFont();
    probe.setPointSizeF(100);
    const qreal per_point =
        std::max<qreal>(0.01, QFontMetricsF(probe).horizontalAdvance(u'M') / 100);
    QTextCharFormat wide;
    wide.setFontPointSize(target / per_point + 1);

    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    const int end = c.position();
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QStringLiteral("M"), wide);
    layout->ensureBlockLayout(doc->lastBlock());
    for (int i = 0; i < 2; ++i) {
        c.setPosition(end);  // the stand-in's paragraph break, then its glyph
        c.setPosition(end + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
}

}  // namespace kalvane
