/*
 * Tests the scripted desktop that other tests use in place of real dialogs. Answers are queued
 * beforehand, one queue call per expected box; each request then takes its answer and is recorded
 * for later inspection. Both kinds of mismatch, a box without an answer and an answer without a
 * box, must fail the test that caused them.
 */
#include <QTextDocument>
#include <QtTest>

#include "support/fake_desktop.h"

using namespace kalvane;

class TestFakeDesktop : public QObject {
    Q_OBJECT
  private slots:
    void answers_in_order_and_records();
    void printing_records_the_text();
    void unexpected_box_fails_the_test();
    void unused_answer_fails_the_test();
};

void TestFakeDesktop::answers_in_order_and_records() {
    FakeDesktop d;
    d.answer_message(kNo);
    d.answer_message(kYes);
    d.answer_open(QString("/tmp/a.htm"));
    // An empty optional plays the user cancelling the box.
    d.answer_save(std::nullopt);
    d.answer_colour(255u);
    FontChoice arial;
    arial.name = "Arial";
    d.answer_font(arial);

    Message m;
    m.text = "first";
    QCOMPARE(d.message(m), int(kNo));
    m.text = "second";
    QCOMPARE(d.message(m), int(kYes));
    FileRequest r;
    r.title = "Open File";
    QCOMPARE(d.open_file(r), std::optional<QString>("/tmp/a.htm"));
    r.title = "Save File";
    QCOMPARE(d.save_file(r), std::optional<QString>());
    QCOMPARE(d.choose_colour(0xFFFFFF), std::optional<std::uint32_t>(255u));
    QVERIFY(d.choose_font(FontChoice()) == std::optional<FontChoice>(arial));
    d.verify_all_used();

    QCOMPARE(d.messages.size(), size_t(2));
    QCOMPARE(d.messages[1].text, QString("second"));
    QCOMPARE(d.open_requests.at(0).title, QString("Open File"));
    QCOMPARE(d.save_requests.at(0).title, QString("Save File"));
    QCOMPARE(d.colour_requests, std::vector<std::uint32_t>{0xFFFFFF});
    QVERIFY(d.font_requests.at(0) == FontChoice());
    // The fake clock stands still, so its date and time can be compared with fixed texts.
    QCOMPARE(d.short_date(d.now()), QString("3/5/97"));
    QCOMPARE(d.short_time(d.now()), QString("10:16:00 AM"));
}

void TestFakeDesktop::printing_records_the_text() {
    FakeDesktop d;
    d.answer_printer(false, false);
    d.answer_printer(true, true);
    // The first scripted answer refuses, which shows as a choice without a job.
    QVERIFY(!d.choose_printer(true).job);
    PrintChoice c = d.choose_printer(false);
    QVERIFY(c.job);
    QVERIFY(c.selection_only);
    // 12240 twips are 8.5 inches at 1440 twips to the inch.
    QCOMPARE(c.job->page_width_twips(), 12240);
    QTextDocument doc;
    doc.setPlainText("one\ntwo");
    QVERIFY(c.job->begin());
    QVERIFY(c.job->print(doc));
    QVERIFY(c.job->end());
    QCOMPARE(d.printed, std::vector<QString>{"one\ntwo"});
    QCOMPARE(d.print_jobs_begun, 1);
    QCOMPARE(d.print_jobs_ended, 1);
    QCOMPARE(d.print_requests, (std::vector<bool>{true, false}));
}

void TestFakeDesktop::unexpected_box_fails_the_test() {
    FakeDesktop d;
    Message m;
    m.text = "File a.htm already open.";
    // The expected failure is raised inside d.message(), which runs before QCOMPARE makes its own
    // check. Continue lets the test go on to see that the box was answered with kCancel and still
    // recorded.
    QEXPECT_FAIL("", "a box nobody scripted must fail the test", Continue);
    QCOMPARE(d.message(m), int(kCancel));
    QCOMPARE(d.messages.size(), size_t(1));
}

void TestFakeDesktop::unused_answer_fails_the_test() {
    FakeDesktop d;
    d.answer_save(QString("/tmp/x.htm"));
    // Here the expected failure comes from verify_all_used(), as the save answer is still queued.
    QEXPECT_FAIL("", "a scripted answer nobody asked for must fail the test", Continue);
    d.verify_all_used();
}

QTEST_MAIN(TestFakeDesktop)
#include "test_fake_desktop.moc"
