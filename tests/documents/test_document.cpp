// The document model on its own, without a window or a frame: its name and folder, the changed
// flag and the caption it gives, filling it from a file, and saving it.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

#include "documents/document.h"
#include "documents/file_loading.h"
#include "editor/editor_buffer.h"
#include "platform/file_system.h"

using namespace kalvane;

namespace {

struct Page {
    QWidget window;
    Document doc{&window, 96, 7};
    QTemporaryDir dir;
    LocalFileSystem fs;

    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) {
        QVERIFY(fs.write_file(path(name), bytes));
    }
    QByteArray read(const QString& name) { return fs.read_file(path(name)).value_or("missing"); }
};

}  // namespace

class DocumentTest : public QObject {
    Q_OBJECT
  private slots:
    void a_new_document_has_a_number_and_no_file() {
        Page p;
        QCOMPARE(p.doc.filename(), QStringLiteral("document7"));
        QVERIFY(p.doc.noname());
        QVERIFY(p.doc.pathname().isEmpty());
        QVERIFY(!p.doc.datachanged());
        QCOMPARE(p.doc.caption(), QStringLiteral("document7"));
        // The editor lives in the document's window.
        QCOMPARE(p.doc.editor().widget()->parentWidget(), &p.window);
    }

    void edits_mark_it_changed_and_the_caption_follows() {
        Page p;
        QSignalSpy caption(&p.doc, &Document::caption_changed);
        p.doc.editor().setSelText(QStringLiteral("a"));
        QVERIFY(p.doc.datachanged());
        QCOMPARE(p.doc.caption(), QStringLiteral("document7 (Changed)"));
        // Only a caption that reads differently is announced.
        p.doc.editor().setSelText(QStringLiteral("b"));
        QCOMPARE(caption.size(), 1);
        p.doc.set_datachanged(false);
        QCOMPARE(caption.size(), 2);
        QCOMPARE(p.doc.caption(), QStringLiteral("document7"));
        p.doc.set_filename(QStringLiteral("~Table - All Files.txt"));
        QCOMPARE(caption.size(), 3);
        QVERIFY(p.doc.noname());
        p.doc.set_filename(QStringLiteral("~Table - All Files.txt"));
        QCOMPARE(caption.size(), 3);
    }

    // While changes are suppressed, edits leave the flag to the command that suppressed them;
    // scopes nest, and one that outlives its document does no harm.
    void suppressed_edits_do_not_mark_it_changed() {
        Page p;
        QSignalSpy caption(&p.doc, &Document::caption_changed);
        {
            const SuppressChanges outer(p.doc);
            {
                const SuppressChanges inner(p.doc);
                p.doc.editor().setSelText(QStringLiteral("a"));
            }
            QVERIFY(p.doc.suppress_changes());
            p.doc.editor().setSelText(QStringLiteral("b"));
        }
        QVERIFY(!p.doc.suppress_changes());
        QCOMPARE(p.doc.editor().Text(), QStringLiteral("ab"));
        QVERIFY(!p.doc.datachanged());
        QCOMPARE(caption.count(), 0);
        // The command may mark it changed itself, suppressed or not.
        {
            const SuppressChanges quiet(p.doc);
            p.doc.set_datachanged(true);
        }
        QVERIFY(p.doc.datachanged());
        p.doc.set_datachanged(false);
        p.doc.editor().setSelText(QStringLiteral("c"));
        QVERIFY(p.doc.datachanged());

        auto* window = new QWidget;
        auto* gone = new Document(window, 96, 1);
        auto quiet = std::make_unique<SuppressChanges>(*gone);
        delete window;
        quiet.reset();
    }

    void set_file_gives_the_folder() {
        Page p;
        p.doc.set_file(QStringLiteral("/srv/site/index.htm"));
        QCOMPARE(p.doc.filename(), QStringLiteral("/srv/site/index.htm"));
        QCOMPARE(p.doc.pathname(), QStringLiteral("/srv/site"));
        QVERIFY(!p.doc.noname());
        QCOMPARE(p.doc.caption(), QStringLiteral("/srv/site/index.htm"));
    }

    void filled_from_a_file_it_is_that_file_unchanged() {
        Page p;
        // Mixed line breaks, each written back in its own style.
        const QByteArray bytes = "<p>one</p>\r\n<p>two</p>\n";
        p.write(QStringLiteral("a.htm"), bytes);
        p.doc.editor().setSelText(QStringLiteral("old text"));
        const LoadedFile loaded = load_document_file(p.fs, p.path(QStringLiteral("a.htm")));
        QVERIFY(loaded.ok);
        p.doc.fill(loaded);
        QCOMPARE(p.doc.editor().Text(), QStringLiteral("<p>one</p>\n<p>two</p>\n"));
        QVERIFY(!p.doc.datachanged());
        QCOMPARE(p.doc.loaded_stamp, loaded.stamp);
        QCOMPARE(p.doc.seen_stamp, loaded.stamp);
        QVERIFY(p.doc.save_to(p.fs, p.path(QStringLiteral("copy.htm"))));
        QCOMPARE(p.read(QStringLiteral("copy.htm")), bytes);
        p.doc.editor().setSelStart(0);
        p.doc.editor().setSelText(QStringLiteral("x"));
        QVERIFY(p.doc.save_to(p.fs, p.path(QStringLiteral("copy.htm"))));
        QCOMPARE(p.read(QStringLiteral("copy.htm")), "x" + bytes);
    }

    void bytes_kept_as_read_are_written_back_unchanged() {
        Page p;
        // UTF-16 with a byte left over, which no character holds: kept as read.
        const QByteArray bytes(
            "\xff\xfe"
            "c\0a\0f\0\xe9\0"
            "!",
            11);
        p.write(QStringLiteral("a.htm"), bytes);
        const LoadedFile loaded = load_document_file(p.fs, p.path(QStringLiteral("a.htm")));
        QVERIFY(loaded.ok && loaded.decoded.keep_original);
        p.doc.fill(loaded);
        QVERIFY(p.doc.save_to(p.fs, p.path(QStringLiteral("copy.htm"))));
        QCOMPARE(p.read(QStringLiteral("copy.htm")), bytes);
        // Filled again with nothing kept, the text is written in the format.
        p.doc.fill(QStringLiteral("caf\u00e9"), p.doc.file_format(), QByteArray(), loaded.stamp,
                   loaded.stamp);
        QVERIFY(p.doc.save_to(p.fs, p.path(QStringLiteral("copy.htm"))));
        QCOMPARE(p.read(QStringLiteral("copy.htm")), QByteArray("\xff\xfe"
                                                                "c\0a\0f\0\xe9\0",
                                                                10));
    }

    void saving_writes_the_files_encoding() {
        Page p;
        p.doc.file_format().encoding = Encoding::Windows1252;
        p.doc.file_format().line_end = LineEnd::CrLf;
        p.doc.editor().setText(QStringLiteral("caf\u00e9\nend"));
        QVERIFY(p.doc.save_to(p.fs, p.path(QStringLiteral("b.htm"))));
        QCOMPARE(p.read(QStringLiteral("b.htm")), QByteArray("caf\xe9\r\nend"));
        // What the encoding cannot hold becomes a reference, or the file becomes UTF-8.
        p.doc.editor().setText(QStringLiteral("\u0101"));
        QVERIFY(p.doc.save_to(p.fs, p.path(QStringLiteral("b.htm")), true));
        QCOMPARE(p.read(QStringLiteral("b.htm")), QByteArray("&#257;"));
        QVERIFY(p.doc.save_to(p.fs, p.path(QStringLiteral("b.htm"))));
        QCOMPARE(p.read(QStringLiteral("b.htm")), QByteArray("\xc4\x81"));
        QCOMPARE(p.doc.file_format().encoding, Encoding::Utf8);
        // A write that fails leaves the format as it was.
        p.doc.file_format().encoding = Encoding::Windows1252;
        QVERIFY(!p.doc.save_to(p.fs, p.path(QStringLiteral("no such folder/b.htm"))));
        QCOMPARE(p.doc.file_format().encoding, Encoding::Windows1252);
    }
};

QTEST_MAIN(DocumentTest)
#include "test_document.moc"
