#pragma once
// The characters of a QTextDocument kept as one QString, so that reading the text, its length
// and searching it cost nothing per call. QTextDocument::toPlainText would not do: it builds a
// new string each time and turns no-break spaces into plain spaces. Line breaks of every kind
// (paragraph ends, line separators, frame boundaries) are one "\n" each, one offset as in the
// document.
//
// Typing must cost what the keystroke changes, not what the page holds, so the text is a gap
// buffer: the free room sits where the last edit was, and an edit moves only the characters
// between it and the previous one. Reading the whole text (text(), keys()) closes the gap,
// which moves what follows it once; the next edit opens it again. Readers of a few characters
// on every keystroke use size(), at(), mid() and view(), which leave the gap where it is.

#include <QByteArray>
#include <QString>
#include <QStringView>

class QTextDocument;

namespace kalvane {

class PlainTextMirror {
  public:
    explicit PlainTextMirror(const QTextDocument& doc);

    const QString& text() const {
        close_gap();
        return text_;
    }
    // fold_keys(text()), for searching; worked out at the first search, so that a page only
    // opened and typed in does not hold them.
    const QByteArray& keys() const;

    qsizetype size() const { return text_.size() - gap_; }
    QChar at(qsizetype i) const { return text_[i < gap_at_ ? i : i + gap_]; }
    // The characters in [from, from + n), clamped to the text.
    QString mid(qsizetype from, qsizetype n) const;
    // The same as a view: into the buffer where the range lies on one side of the gap, else
    // into scratch. Valid until the next change or whole-text read.
    QStringView view(qsizetype from, qsizetype n, QString& scratch) const;
    // The characters in [0, end) as one view without closing the gap: the gap moves behind end,
    // a short move when end lies near it. Valid until the next change or whole-text read.
    QStringView prefix(qsizetype end);

    // Takes in a change that the document reported through contentsChange. The reported
    // lengths may count the document's final paragraph end, which the mirror does not hold.
    // Returns whether any character changed; a change of formatting only returns false.
    bool update(int from, int removed, int added);

    // Reads the whole document again; returns whether that changed the mirror.
    bool rebuild();

    // Announces that the next change replaces the whole document by inserting text (each line
    // break already one "\n"), so that the mirror can take the text as it is instead of
    // reading it back. An empty QString withdraws the announcement.
    void expect_whole(const QString& text);

    // The last change that update or rebuild made to the mirror: removed characters at from
    // replaced by added ones.
    struct Splice {
        int from = 0;
        int removed = 0;
        int added = 0;
    };
    const Splice& last_splice() const { return last_splice_; }
    // Announces that the next change replaces [from, from + removed) of the text by inserted
    // (each line break already one "\n"), so that the mirror can take it as it is instead of
    // reading the changed stretch back. A change that does not agree with it in place and
    // length is read back as usual.
    void expect_change(int from, int removed, const QString& inserted);
    // Work for idle time, so that the next keystroke near caret finds the gap there and wide
    // enough: moves the gap at most budget characters toward caret, or widens it. Returns
    // whether work remains.
    bool prepare_gap(qsizetype caret, qsizetype budget);

    // What the mirror holds after text was inserted as plain text into an empty document.
    static QString as_inserted(const QString& text);

    // The document's characters in [from, to), line breaks as "\n".
    static QString read(const QTextDocument& doc, int from, int to);

  private:
    // Replaces gone characters at from by fresh.
    void splice(int from, int gone, const QString& fresh);
    // Moves the gap to at with room for at least room characters; the buffers are detached.
    void open_gap(qsizetype at, qsizetype room);
    void close_gap() const;

    const QTextDocument& doc_;
    // The characters before the gap, gap_ characters of no meaning from gap_at_ on, then the
    // rest; keys_, while keys_valid_, is laid out alike.
    mutable QString text_;
    mutable QByteArray keys_;
    mutable bool keys_valid_ = false;
    mutable qsizetype gap_at_ = 0;
    mutable qsizetype gap_ = 0;
    QString spare_;
    QString expected_;
    Splice last_splice_;
    struct ExpectedChange {
        int from = -1;
        int removed = 0;
        QString inserted;
    };
    ExpectedChange expected_change_;
};

}  // namespace kalvane
