// LineCounter on a document that no widget shows. Nothing wraps there, so the displayed line of
// a position is the number of paragraph ends and line separators before it; whatever edits the
// document took, and however the counting was cut into slices, the counter must say that.

#include <QPlainTextDocumentLayout>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <memory>

#include "editor/line_counter.h"

using namespace kalvane;

namespace {

constexpr QChar kSeparator = QChar(QChar::LineSeparator);

// The counter's reference: line breaks of either kind before position.
int lines_before(const QTextDocument& doc, int position) {
    int lines = 0;
    for (QTextBlock b = doc.begin(); b.isValid() && b.position() <= position; b = b.next()) {
        const QString text = b.text();
        const int end = std::min<int>(position - b.position(), int(text.size()));
        lines += int(QStringView(text).left(end).count(kSeparator));
        if (b.position() + b.length() <= position) {
            ++lines;
        }
    }
    return lines;
}

// Rows that repeat, some with lines joined by separators, as large generated pages have them.
QString page(QRandomGenerator& random, int rows) {
    QString s;
    for (int i = 0; i < rows; ++i) {
        switch (random.bounded(4)) {
            case 0:
                s += QStringLiteral("<tr><td>cell</td></tr>");
                break;
            case 1:
                s += QStringLiteral("<td>one</td>") + kSeparator + QStringLiteral("<td>two</td>");
                break;
            case 2:
                s += QString(kSeparator) + kSeparator;
                break;
            default:
                s += QStringLiteral("row %1").arg(i);
                break;
        }
        s += u'\n';
    }
    return s;
}

}  // namespace

class TestLineCounter : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void counts_hold_through_edits();
    void counting_in_slices_comes_to_the_same_line();

  private:
    // The counter's answer at position, without a budget.
    int line_of(int position);

    std::unique_ptr<QTextDocument> doc_;
    std::unique_ptr<LineCounter> counter_;
    LineCounter::BlockText text_;
};

void TestLineCounter::init() {
    doc_ = std::make_unique<QTextDocument>();
    doc_->setDocumentLayout(new QPlainTextDocumentLayout(doc_.get()));
    doc_->setUndoRedoEnabled(false);
    counter_ = std::make_unique<LineCounter>();
    connect(doc_.get(), &QTextDocument::contentsChange, this,
            [this](int from, int, int added) { counter_->note_change(*doc_, from, added); });
    // The characters as the buffer's mirror reads them: a line separator is a line break.
    text_ = [this](int position, int n, QString& scratch) {
        const QTextBlock b = doc_->findBlock(position);
        scratch = b.text().mid(position - b.position(), n);
        scratch.replace(kSeparator, u'\n');
        return QStringView(scratch);
    };
}

void TestLineCounter::cleanup() {
    counter_.reset();
    doc_.reset();
}

int TestLineCounter::line_of(int position) {
    const std::optional<int> line = counter_->line_of(*doc_, position, 0, text_, -1);
    return line.value_or(-1);
}

void TestLineCounter::counts_hold_through_edits() {
    QRandomGenerator random(20270105);
    doc_->setPlainText(page(random, 3'000));
    counter_->start_over(*doc_);
    const QString alphabet = QStringLiteral("ab<>\n") + kSeparator;
    for (int step = 0; step < 400; ++step) {
        const int size = doc_->characterCount() - 1;
        // Questions far and near, so that some edits fall inside the stretch counted.
        for (int q = 0; q < 3; ++q) {
            const int at = int(random.bounded(size + 1));
            QCOMPARE(line_of(at), lines_before(*doc_, at));
        }
        QTextCursor c(doc_.get());
        const int from = int(random.bounded(size + 1));
        c.setPosition(from);
        c.setPosition(std::min(size, from + int(random.bounded(random.bounded(8) == 0 ? 400 : 6))),
                      QTextCursor::KeepAnchor);
        QString insert;
        for (int i = int(random.bounded(5)); i > 0; --i) {
            insert += alphabet.at(random.bounded(alphabet.size()));
        }
        if (random.bounded(10) == 0) {
            insert += page(random, 20);  // paragraphs like those already counted
        }
        c.insertText(insert);
        if (QTest::currentTestFailed()) {
            qWarning() << "step" << step;
            return;
        }
    }
    QCOMPARE(line_of(doc_->characterCount() - 1), lines_before(*doc_, doc_->characterCount() - 1));
    // Counts void (a new width) are counted again from the start.
    counter_->forget();
    QCOMPARE(line_of(doc_->characterCount() / 2), lines_before(*doc_, doc_->characterCount() / 2));
}

void TestLineCounter::counting_in_slices_comes_to_the_same_line() {
    QRandomGenerator random(7);
    doc_->setPlainText(page(random, 20'000));
    counter_->start_over(*doc_);
    const int end = doc_->characterCount() - 1;
    // No time at all: the counter gives up at its first look and goes on where it stopped.
    int questions = 0;
    std::optional<int> line;
    while (!line && questions < 10'000) {
        line = counter_->line_of(*doc_, end, 0, text_, 0);
        ++questions;
    }
    QVERIFY(questions > 1);
    QCOMPARE(line, std::optional<int>(lines_before(*doc_, end)));
    // What was counted is kept: an edit near the end is all the next question counts.
    QTextCursor c(doc_.get());
    c.setPosition(end - 3);
    c.insertText(QString(kSeparator));
    QCOMPARE(counter_->line_of(*doc_, end + 1, 0, text_, 0),
             std::optional<int>(lines_before(*doc_, end + 1)));
}

QTEST_MAIN(TestLineCounter)
#include "test_line_counter.moc"
