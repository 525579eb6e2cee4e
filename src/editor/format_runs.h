#pragma once
// The character format at each position of a document, a run at a time, for the formatting
// accessors of EditorBuffer: reading one character after the other stays within a run or steps
// to the next one, instead of finding the paragraph and fragment again for every character.

#include <QTextBlock>
#include <QTextCharFormat>

class QTextDocument;

namespace kalvane {

class FormatRuns {
  public:
    // A stretch of characters with one character format: a fragment of a paragraph, or the
    // paragraph end on its own.
    struct Run {
        int start = 0;
        int end = 0;
        bool paragraph_end = false;
        QTextCharFormat format;
    };

    explicit FormatRuns(QTextDocument& doc) : doc_(doc) {}

    // The run holding pos. A paragraph end's own format is kept as the character format of
    // the paragraph after it.
    const Run& at(int pos);
    // The document changed: the run last found may no longer be one.
    void forget() { valid_ = false; }

  private:
    QTextDocument& doc_;
    bool valid_ = false;
    Run run_;
    QTextBlock block_;
    QTextBlock::iterator fragment_;
};

}  // namespace kalvane
