#pragma once
// A site folder for the search over files: nested pages, a binary file, a file over the size
// limit, a FIFO, dangling and looping links, a link to a folder, a hidden folder, a hard link,
// a CR LF Windows-1252 page, a UTF-16 page and a page open in a (fake) document whose text
// differs from its file. One file cannot be read: the file system below refuses it, as
// permissions would (the tests may run as root, whom permissions do not stop).

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/file_system.h"
#include "sitesearch/find_in_files.h"
#include "sitesearch/site_search_host.h"

namespace kalvane {

// The real file system, refusing to read secret.htm; with a gate, every write waits until
// the gate opens.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool open = false;

    void release() {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    int waiting_now() {
        const std::lock_guard lock(mutex);
        return waiting;
    }
};

class TestFs : public LocalFileSystem {
  public:
    explicit TestFs(std::shared_ptr<Gate> gate = {}) : gate_(std::move(gate)) {}
    ReadResult read_regular(const QString& path, qint64 max_bytes = -1) override {
        if (path.endsWith(QLatin1String("/secret.htm"))) {
            ReadResult r;
            r.error = ReadError::PermissionDenied;
            return r;
        }
        return LocalFileSystem::read_regular(path, max_bytes);
    }
    bool write_file(const QString& path, const QByteArray& data) override {
        if (gate_) {
            std::unique_lock lock(gate_->mutex);
            ++gate_->waiting;
            gate_->changed.notify_all();
            gate_->changed.wait(lock, [this] { return gate_->open; });
        }
        return LocalFileSystem::write_file(path, data);
    }

  private:
    std::shared_ptr<Gate> gate_;
};

inline FileSystemFactory test_files(std::shared_ptr<Gate> gate = {}) {
    return [gate] { return std::make_unique<TestFs>(gate); };
}

// Open documents by id; an edit is one step that undo takes back while the text is as the
// edit left it.
class FakeSiteHost : public SiteSearchHost {
  public:
    struct Doc {
        QString path;
        QString text;
        std::vector<QString> undo;  // texts before each replace
    };
    std::map<quint64, Doc> docs;
    int replace_calls = 0;

    std::vector<OpenDocument> open_documents() override {
        std::vector<OpenDocument> out;
        for (const auto& [id, d] : docs) {
            out.push_back({id, d.path, d.text});
        }
        return out;
    }
    std::optional<QString> document_text(quint64 id) override {
        const auto it = docs.find(id);
        return it == docs.end() ? std::nullopt : std::optional<QString>(it->second.text);
    }
    bool replace_in_document(quint64 id, const std::vector<TextEdit>& edits) override {
        ++replace_calls;
        Doc& d = docs.at(id);
        d.undo.push_back(d.text);
        d.text = apply_edits(d.text, edits);
        last_after_ = d.text;
        return true;
    }
    bool undo_replace_in_document(quint64 id) override {
        const auto it = docs.find(id);
        if (it == docs.end() || it->second.undo.empty() || it->second.text != last_after_) {
            return false;
        }
        it->second.text = it->second.undo.back();
        it->second.undo.pop_back();
        return true;
    }

  private:
    QString last_after_;
};

inline void write_bytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

inline QByteArray read_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline QByteArray utf16le(const QString& text) {
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out;
}

// The site under root; the open page is document 7.
struct Site {
    QTemporaryDir dir;
    QString root;
    FakeSiteHost host;

    Site() {
        root = dir.filePath(QStringLiteral("site"));
        QDir().mkpath(root);
    }
    QString path(const QString& name) const { return root + u'/' + name; }

    void build() {
        write_bytes(path("index.htm"), "<HTML>\n<P>footer 2023</P>\n</HTML>\n");
        write_bytes(path("style.css"), "/* 2023 */\n");
        write_bytes(path("notes.txt"), "footer 2023\n");
        write_bytes(path("a/page.html"), "one\ntwo footer 2023 and FOOTER 2023\n");
        write_bytes(path("a/b/deep.shtml"), "<!-- footer 2023 -->\n");
        write_bytes(path("win.htm"), "<P>Caf\xE9 footer 2023</P>\r\n<P>\xA9 2023</P>\r\n");
        write_bytes(path("utf16.htm"),
                    utf16le(QString::fromUtf8("<P>footer 2023 \xC3\xA9t\xC3\xA9</P>\r\n")));
        QByteArray binary("footer 2023");
        binary += '\0';
        binary += QByteArray(100, 'x');
        write_bytes(path("binary.htm"), binary);
        write_bytes(path(".hidden/x.htm"), "footer 2023\n");
        write_bytes(path("secret.htm"), "footer 2023\n");
        write_bytes(path("open.htm"), "footer 2023\n");
        {
            QFile big(path("big.htm"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(kMaxSearchedBytes + 1));  // sparse: nothing is written
        }
        QVERIFY(::mkfifo(QFile::encodeName(path("pipe.htm")).constData(), 0600) == 0);
        QVERIFY(QFile::link(path("nowhere.htm"), path("gone.htm")));
        QVERIFY(::symlink("loop.htm", QFile::encodeName(path("loop.htm")).constData()) == 0);
        QVERIFY(::symlink("..", QFile::encodeName(path("a/up")).constData()) == 0);
        QVERIFY(::link(QFile::encodeName(path("index.htm")).constData(),
                       QFile::encodeName(path("twin.htm")).constData()) == 0);
        host.docs[7] = {path("open.htm"), QStringLiteral("footer 2023 edited, footer 2023\n"), {}};
    }

    SiteSearchRequest request(const QString& search, bool regex = false) const {
        SiteSearchRequest r;
        r.folder = root;
        r.query.search = search;
        r.query.regex = regex;
        return r;
    }
};

// Runs a search to its end; the files with matches, in the order they came.
inline std::vector<FileResult> run_search(FindInFiles& engine, const SiteSearchRequest& r) {
    std::vector<FileResult> out;
    const QMetaObject::Connection c =
        QObject::connect(&engine, &FindInFiles::found, [&](const std::vector<FileResult>& batch) {
            out.insert(out.end(), batch.begin(), batch.end());
        });
    QSignalSpy finished(&engine, &FindInFiles::finished);
    QString error;
    if (!engine.start(r, &error)) {
        QObject::disconnect(c);
        qWarning("not started: %s", qPrintable(error));
        return out;
    }
    if (!finished.wait(20000)) {
        qWarning("the search did not finish");
    }
    QObject::disconnect(c);
    return out;
}

}  // namespace kalvane
