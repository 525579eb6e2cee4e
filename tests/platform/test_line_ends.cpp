// Line ends kept break by break: a page of several styles written after edits keeps the bytes
// of every break that is still there, and the breaks typed or pasted take the main style.

#include <QRandomGenerator>
#include <QtTest>

#include "platform/line_ends.h"
#include "platform/text_codec.h"

using namespace kalvane;

namespace {

// bytes (UTF-8) read, [from, from + removed) of the text replaced by inserted, then written.
QByteArray edited(const QByteArray& bytes, int from, int removed, const QString& inserted) {
    auto decoded = decode_text_file(bytes);
    if (!decoded) {
        return "(not text)";
    }
    QString text = decoded->text;
    text.replace(from, removed, inserted);
    return encode_text_file(text, &decoded->format);
}

// The plain longest common subsequence, for comparison.
qsizetype lcs_length(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    std::vector<qsizetype> row(b.size() + 1, 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        qsizetype diagonal = 0;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const qsizetype up = row[j];
            row[j] = a[i - 1] == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = up;
        }
    }
    return row[b.size()];
}

QByteArray style_bytes(LineEnd s) {
    return s == LineEnd::CrLf ? "\r\n" : s == LineEnd::Cr ? "\r" : "\n";
}

}  // namespace

class TestLineEnds : public QObject {
    Q_OBJECT
  private slots:
    void edits_keep_each_break_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QByteArray>("written");
        // Two of each: a tie, so typed breaks take the first break's style (CR LF).
        const QByteArray tie = "<p>\r\n<b>one</b>\n<i>two</i>\r\n</p>\n";
        // CR LF on two lines, LF on three: typed breaks take LF.
        const QByteArray most = "<ul>\r\n<li>a</li>\n<li>b</li>\n<li>c</li>\r\n</ul>\n";
        QTest::newRow("nothing changed") << tie << 0 << 0 << "" << tie;
        QTest::newRow("a word in a line")
            << tie << 7 << 3 << "three" << QByteArray("<p>\r\n<b>three</b>\n<i>two</i>\r\n</p>\n");
        QTest::newRow("a line typed at the start") << tie << 0 << 0 << "<div>\n"
                                                   << QByteArray("<div>\r\n") + tie;
        QTest::newRow("a line typed at the end")
            << most << 43 << 0 << "\n<br>"
            << QByteArray("<ul>\r\n<li>a</li>\n<li>b</li>\n<li>c</li>\r\n</ul>\n<br>\n");
        QTest::newRow("enter typed in a line: the line's own break stays last")
            << most << 21 << 0 << "\n"
            << QByteArray("<ul>\r\n<li>a</li>\n<li>b\n</li>\n<li>c</li>\r\n</ul>\n");
        QTest::newRow("enter typed in a crlf line")
            << most << 32 << 0 << "\n"
            << QByteArray("<ul>\r\n<li>a</li>\n<li>b</li>\n<li>c\n</li>\r\n</ul>\n");
        QTest::newRow("lines pasted inside a line")
            << most << 30 << 0 << "X\nY\nZ"
            << QByteArray("<ul>\r\n<li>a</li>\n<li>b</li>\n<liX\nY\nZ>c</li>\r\n</ul>\n");
        QTest::newRow("two lines joined keep the second's break")
            << most << 26 << 1 << ""
            << QByteArray("<ul>\r\n<li>a</li>\n<li>b</li><li>c</li>\r\n</ul>\n");
        QTest::newRow("a crlf line deleted")
            << most << 27 << 11 << "" << QByteArray("<ul>\r\n<li>a</li>\n<li>b</li>\n</ul>\n");
        QTest::newRow("lines edited in place, as many as before")
            << most << 4 << 28 << "\n<li>A</li>\n<li>B</li>\n<li>C"
            << QByteArray("<ul>\r\n<li>A</li>\n<li>B</li>\n<li>C</li>\r\n</ul>\n");
        // The line below it deleted in the same stretch: the break goes with the line's end.
        const QByteArray lead = "<p class=\"lead\">first paragraph of the page</p>\r\n<br>\n";
        QTest::newRow("an edited line whose end stays keeps its break")
            << (lead + "<p>second</p>\n<hr>\n") << 0 << int(lead.size()) - 2
            << "<p id=\"x\">first paragraph of the page</p>"
            << QByteArray("<p id=\"x\">first paragraph of the page</p>\r\n<p>second</p>\n<hr>\n");
        QTest::newRow("cr lines") << QByteArray("a\rb\nc\r") << 2 << 1 << "bb\nbbb"
                                  << QByteArray("a\rbb\rbbb\nc\r");
        // The emptied line's LF would follow the CR at once and read back as CR LF.
        QTest::newRow("a line emptied between a cr and an lf")
            << QByteArray("a\rb\nc\n") << 2 << 1 << "" << QByteArray("a\r\r\nc\n");
        QTest::newRow("everything replaced: the main style")
            << most << 0 << 43 << "x\ny" << QByteArray("x\ny\n");
        QTest::newRow("last break removed")
            << tie << 30 << 1 << "" << QByteArray("<p>\r\n<b>one</b>\n<i>two</i>\r\n</p>");
    }
    void edits_keep_each_break() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, from);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(QByteArray, written);
        QCOMPARE(edited(bytes, from, removed, inserted), written);
    }

    // The page the fault was found on: 120 CR LF and 696 LF lines; a one-word edit changes
    // that word's bytes only, again and again, and a written page reads back as it was.
    void a_real_page_keeps_its_breaks_through_saves() {
        QByteArray page;
        for (int i = 0; i < 816; ++i) {
            page += "<tr><td>row " + QByteArray::number(i) + "</td></tr>" +
                    (i % 7 == 3 || i < 20 ? "\r\n" : "\n");
        }
        auto decoded = decode_text_file(page);
        QVERIFY(decoded.has_value());
        QCOMPARE(int(decoded->format.line_end), int(LineEnd::Lf));
        QVERIFY(decoded->format.line_ends != nullptr);
        TextFormat f = decoded->format;
        QString text = decoded->text;
        QByteArray expected = page;
        for (const int row : {500, 3, 815, 10}) {
            const QString word = QStringLiteral("row %1<").arg(row);
            text.replace(text.indexOf(word), 3, QStringLiteral("line"));
            const QByteArray bytes_word = "row " + QByteArray::number(row) + "<";
            expected.replace(expected.indexOf(bytes_word), 3, "line");
            QCOMPARE(encode_text_file(text, &f), expected);
            auto again = decode_text_file(expected);
            QVERIFY(again.has_value());
            QCOMPARE(again->text, text);
        }
    }

    // Many edits at random places of a large page with lines of every style, all of them
    // before one save: every line that an edit did not reach keeps its break, and the lines
    // typed take the main style.
    void random_edits_on_a_large_page() {
        QRandomGenerator random(2121);
        struct Line {
            QString text;
            LineEnd style;
            bool typed;
        };
        for (int round = 0; round < 8; ++round) {
            std::vector<Line> lines;
            const int count = 2000 + int(random.bounded(3000));
            for (int i = 0; i < count; ++i) {
                const quint32 r = random.bounded(10);
                const LineEnd style = r < 6 ? LineEnd::Lf : r < 9 ? LineEnd::CrLf : LineEnd::Cr;
                // Some lines repeat, as closing tags do; which of two such lines an edit
                // reached cannot be told, so they share a style.
                if (random.bounded(4) == 0) {
                    lines.push_back({QStringLiteral("</div>"), LineEnd::CrLf, false});
                } else {
                    lines.push_back({QStringLiteral("<p class=\"x\">line %1 of the page</p>")
                                         .arg(random.bounded(1u << 30)),
                                     style, false});
                }
            }
            QByteArray bytes;
            for (const Line& l : lines) {
                bytes += l.text.toUtf8() + style_bytes(l.style);
            }
            auto decoded = decode_text_file(bytes);
            QVERIFY(decoded.has_value());
            const LineEnd main = decoded->format.line_end;
            // Edits on lines at least two apart, so that each is its own stretch.
            std::vector<bool> touched(lines.size(), false);
            for (int e = 0; e < 60; ++e) {
                const int at = 1 + int(random.bounded(int(lines.size()) - 2));
                if (touched[at] || touched[at - 1] || touched[at + 1]) {
                    continue;
                }
                touched[at] = true;
                switch (random.bounded(4)) {
                    case 0:  // a word in the line's start
                        lines[at].text.insert(3, QStringLiteral(" id=\"e%1\"").arg(e));
                        break;
                    case 1:  // a line typed before it
                        lines.insert(lines.begin() + at,
                                     Line{QStringLiteral("<hr id=%1>").arg(e), main, true});
                        touched.insert(touched.begin() + at, true);
                        break;
                    case 2:  // the line deleted: its neighbours now meet
                        lines.erase(lines.begin() + at);
                        touched.erase(touched.begin() + at);
                        touched[at - 1] = true;
                        touched[at] = true;
                        break;
                    case 3: {  // enter typed in its middle
                        const QString rest = lines[at].text.mid(5);
                        lines[at].text.truncate(5);
                        const Line tail{rest, lines[at].style, false};
                        lines[at].style = main;
                        lines.insert(lines.begin() + at + 1, tail);
                        touched.insert(touched.begin() + at + 1, true);
                        break;
                    }
                }
            }
            QString text;
            QByteArray expected;
            for (const Line& l : lines) {
                text += l.text + u'\n';
                expected += l.text.toUtf8() + style_bytes(l.style);
            }
            TextFormat f = decoded->format;
            const QByteArray written = encode_text_file(text, &f);
            if (written != expected) {
                qsizetype at = 0;
                while (at < written.size() && written[at] == expected[at]) {
                    ++at;
                }
                const qsizetype from = std::max<qsizetype>(0, at - 120);
                qWarning() << "round" << round << "at" << at << written.mid(from, 200)
                           << expected.mid(from, 200);
            }
            QCOMPARE(written, expected);
        }
    }

    // On small stretches the pairs are a longest common subsequence; on any, they pair equal
    // lines in order.
    void lines_are_lined_up_as_a_diff_would() {
        QRandomGenerator random(7);
        for (int round = 0; round < 3000; ++round) {
            const bool large = round % 10 == 0;
            const int na = int(random.bounded(large ? 3000 : 60));
            const int nb = int(random.bounded(large ? 3000 : 60));
            const quint32 keys = 1 + random.bounded(large ? 4000 : 8);
            std::vector<std::uint64_t> a(na);
            std::vector<std::uint64_t> b(nb);
            for (auto& k : a) {
                k = random.bounded(keys);
            }
            for (auto& k : b) {
                k = random.bounded(keys);
            }
            const std::vector<LinePair> pairs = line_up(a.data(), na, b.data(), nb);
            for (std::size_t k = 0; k < pairs.size(); ++k) {
                QVERIFY(a[pairs[k].a] == b[pairs[k].b]);
                QVERIFY(k == 0 || (pairs[k].a > pairs[k - 1].a && pairs[k].b > pairs[k - 1].b));
            }
            if (qint64(na) * nb <= 1 << 16) {
                QCOMPARE(qsizetype(pairs.size()), lcs_length(a, b));
            }
        }
    }

    void breaks_split_and_written_back_data() {
        QTest::addColumn<QString>("styled");
        QTest::newRow("none") << QString("abc");
        QTest::newRow("every style") << QString("a\r\nb\rc\nd");
        QTest::newRow("cr then lf is two") << QString("\r\r\n\n\r");
        QTest::newRow("only breaks") << QString("\n\n\r\n");
    }
    void breaks_split_and_written_back() {
        QFETCH(QString, styled);
        const SplitText split = split_line_ends(styled);
        QVERIFY(!split.text.contains(u'\r'));
        QCOMPARE(qsizetype(split.styles.size()), split.text.count(u'\n'));
        QCOMPARE(with_line_ends(split.text, LineEnd::Lf, split.styles), styled);
    }
};

QTEST_APPLESS_MAIN(TestLineEnds)
#include "test_line_ends.moc"
