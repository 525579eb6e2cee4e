// The program itself, ended by a termination signal while start-up shows a dialog: it ends,
// and what it had to write is written.

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "documents/recovery.h"

using namespace kalvane;

namespace {

// Whether process pid catches SIGTERM, that is whether its handlers are in place.
bool catches_termination(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
        }
    }
    return false;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class SessionEndTest : public QObject {
    Q_OBJECT
  private slots:
    void signal_while_a_start_up_dialog_is_open_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Recover Documents") << "recover";
        QTest::newRow("notice about a file") << "notice";
    }
    void signal_while_a_start_up_dialog_is_open() {
        QFETCH(QString, dialog);
        QTemporaryDir dir;
        for (const char* folder : {"runtime", "config/Kalvane", "state/Kalvane/recovery"}) {
            QVERIFY(QDir().mkpath(dir.filePath(QString::fromLatin1(folder))));
        }
        for (const char* folder : {"runtime", "state", "state/Kalvane", "state/Kalvane/recovery"}) {
            QVERIFY(QFile::setPermissions(dir.filePath(QString::fromLatin1(folder)),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // The settings as an earlier run left them, long ago.
        const QString ini = dir.filePath("config/Kalvane/Kalvane.ini");
        const QByteArray initdir = "initdir=" + QFile::encodeName(dir.path());
        write(ini, "[General]\n" + initdir + "\n");
        QFile old(ini);
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)),
                                QFileDevice::FileModificationTime));
        old.close();

        QStringList args;
        // A copy that is gone left a page to recover; or a page named opens with a notice.
        const QString rec = dir.filePath("state/Kalvane/recovery/1-0badc0de-1.rec");
        QByteArray rec_bytes;
        if (dialog == "recover") {
            RecoveredDocument doc;
            doc.text = QStringLiteral("unsaved words");
            rec_bytes =
                recovery_header(doc, doc.text.size()) +
                QByteArray(reinterpret_cast<const char*>(doc.text.utf16()), doc.text.size() * 2);
            write(rec, rec_bytes);
        } else {
            write(dir.filePath("notice.htm"),
                  QByteArray(2000, 'a') + "caf\xC3\xA9 cr\xC3\xA8me \xFF");
            args << dir.filePath("notice.htm");
        }

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_STATE_HOME", dir.filePath("state"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(KALVANE_PROGRAM), args);
        QVERIFY(program.waitForStarted());
        const auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(catches_termination(program.processId()), 60'000);
        // From the handlers to the dialog is a short way; let it open.
        QTest::qWait(1500);
        QCOMPARE(program.state(), QProcess::Running);
        const QDateTime signalled = QDateTime::currentDateTime().addSecs(-1);
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);

        QVERIFY2(program.waitForFinished(30'000), "still running after SIGTERM");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // The preferences, read at start-up, written back as it ended.
        QVERIFY(QFileInfo(ini).lastModified() >= signalled);
        const QByteArray settings = read(ini);
        QVERIFY(settings.contains(initdir + "\n"));
        QVERIFY(settings.contains("NewDocAtStartup="));
        if (dialog == "recover") {
            // Neither recovered nor discarded: still there for the next start.
            QCOMPARE(read(rec), rec_bytes);
        }
    }
};

QTEST_MAIN(SessionEndTest)
#include "test_session_end.moc"
