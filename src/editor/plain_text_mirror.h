#pragma once
// The characters of a QTextDocument kept as one QString, so that reading the text, its length
// and searching it cost nothing per call. QTextDocument::toPlainText would not do: it builds a
// new string each time and turns no-break spaces into plain spaces. Line breaks of every kind
// (paragraph ends, line separators, frame boundaries) are one "\n" each, one offset as in the
// document.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace kalvane {

class PlainTextMirror {
  public:
    explicit PlainTextMirror(const QTextDocument& doc);

    const QString& text() const { return text_; }
    // fold_keys(text()), for searching.
    const QByteArray& keys() const { return keys_; }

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

    // What the mirror holds after text was inserted as plain text into an empty document.
    static QString as_inserted(const QString& text);

    // The document's characters in [from, to), line breaks as "\n".
    static QString read(const QTextDocument& doc, int from, int to);

  private:
    // Replaces gone characters at from by fresh in text_.
    void splice(int from, int gone, const QString& fresh);

    const QTextDocument& doc_;
    QString text_;
    QString spare_;
    QByteArray keys_;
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
