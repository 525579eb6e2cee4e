#include <QtTest>

#include "platform/single_instance.h"

using namespace kalvane;

class TestSingleInstance : public QObject {
    Q_OBJECT
  private slots:
    void second_copy_is_refused_while_first_runs();
    void lock_of_a_crashed_run_does_not_block();
    void lock_of_a_running_process_blocks_however_old();
};

void TestSingleInstance::second_copy_is_refused_while_first_runs() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto first = std::make_unique<SingleInstance>(dir.path());
    SingleInstance second(dir.path());

    QVERIFY(first->acquire());
    QVERIFY(first->acquire());  // asking again keeps it
    QVERIFY(QFile::exists(dir.filePath("kalvane.lock")));
    QVERIFY(!second.acquire());
    QVERIFY(!second.held());

    first.reset();  // the first copy ends
    QVERIFY(!QFile::exists(dir.filePath("kalvane.lock")));
    QVERIFY(second.acquire());
    QVERIFY(second.held());

    SingleInstance third(dir.path());
    QVERIFY(!third.acquire());
    second.release();
    QVERIFY(third.acquire());
}

// A copy that crashed leaves its lock file behind; the process it names no longer exists.
void TestSingleInstance::lock_of_a_crashed_run_does_not_block() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("kalvane.lock");

    // A process id that surely ended: a short child that has been waited for.
    QProcess child;
    child.start(QStringLiteral("true"), {});
    if (!child.waitForStarted())
        QSKIP("cannot start a child process");
    const qint64 dead_pid = child.processId();
    QVERIFY(child.waitForFinished());

    QByteArray contents;
    {
        SingleInstance model(dir.path());
        QVERIFY(model.acquire());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        contents = f.readAll();
    }
    const qsizetype end_of_pid = contents.indexOf('\n');
    QVERIFY(end_of_pid > 0);
    contents = QByteArray::number(dead_pid) + contents.mid(end_of_pid);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    // An hour-old lock: age alone must not matter, only that its process is gone.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    f.close();

    SingleInstance next(dir.path());
    QVERIFY(next.acquire());
}

void TestSingleInstance::lock_of_a_running_process_blocks_however_old() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SingleInstance first(dir.path());
    QVERIFY(first.acquire());
    QFile f(dir.filePath("kalvane.lock"));
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(
        f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    f.close();

    SingleInstance second(dir.path());
    QVERIFY(!second.acquire());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
