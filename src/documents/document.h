#pragma once
// A document: the text of one page in its editor buffer, and everything known about the page's
// file (name and folder, encoding and line ends, its identity on disk), the changed flag, the
// undo and redo histories and the auto-copy answers. The window showing it (Child) and every
// command reach the page through this; it knows nothing of windows or of the frame.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "documents/undo_history.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

class QWidget;

namespace kalvane {

class EditorBuffer;
struct LoadedFile;

class Document : public QObject {
    Q_OBJECT
  public:
    // The editor buffer RTB1 is made inside parent (the window that shows the document), for a
    // screen of dpi; the document is "document" + number until it has a file.
    Document(QWidget* parent, double dpi, int number);
    ~Document() override;

    EditorBuffer& editor() { return *editor_; }
    const EditorBuffer& editor() const { return *editor_; }

    // The file's full name, its folder, and whether the document has no file yet.
    const QString& filename() const { return filename_; }
    const QString& pathname() const { return pathname_; }
    bool noname() const { return noname_; }
    // The document is the file called name from now on.
    void set_file(const QString& name);
    // A new name alone: a renamed file, or a document named before it has a file.
    void set_filename(const QString& name);

    // Changed since it was loaded or saved. Every edit sets it, except while changes are
    // suppressed (SuppressChanges).
    bool datachanged() const { return datachanged_; }
    void set_datachanged(bool changed);
    bool suppress_changes() const { return suppressed_ > 0; }

    // What the window's title shows: the name, and " (Changed)" while changed.
    QString caption() const;

    // Encoding and line ends of the file, kept for saving (each break's own style among them,
    // see platform/line_ends).
    TextFormat& file_format() { return format_; }
    const TextFormat& file_format() const { return format_; }
    // A file that its format would not write back exactly (some declared charsets, bytes that
    // are no characters of its encoding) is kept as read, so that saving it unchanged writes it
    // back byte for byte; any edit writes it in file_format.
    void keep_original(const QByteArray& bytes, const QString& text);
    // Writes the text to path in the file's encoding and line-end style; characters the
    // encoding cannot hold become numeric character references with references, else the file
    // becomes UTF-8. With over_link a symbolic link called path is replaced by the file.
    bool save_to(FileSystem& fs, const QString& path, bool references = false,
                 bool over_link = false);

    // Fills the editor with text read from a file in format (original: the bytes to keep as
    // read, or null), the file as it was loaded and as it was last seen.
    void fill(const QString& text, const TextFormat& format, const QByteArray& original,
              const FileSystem::FileStamp& loaded, const FileSystem::FileStamp& seen);
    // The same for a file just read: the document holds the file as it is, unchanged.
    void fill(const LoadedFile& loaded);

    // The file as loaded or last saved, as last seen on frame activation, and as last asked
    // about; they tell changes by other programs apart.
    FileSystem::FileStamp loaded_stamp;
    FileSystem::FileStamp seen_stamp;
    FileSystem::FileStamp asked_stamp;
    // Each document's own histories, so that an undo can only bring back its own text.
    UndoHistory undo_store;
    UndoHistory redo_store;

    // The auto-copy answer for this document (0 to 4) and whether it was told to save first.
    int autocopy() const { return autocopy_; }
    void set_autocopy(int mode) { autocopy_ = mode; }
    bool notified_about_autocopy() const { return notified_; }
    void set_notified_about_autocopy(bool on) { notified_ = on; }

  signals:
    // caption() is different now: the changed flag or the name changed.
    void caption_changed();

  private:
    friend class SuppressChanges;

    EditorBuffer* editor_;
    QString filename_;
    QString pathname_;
    bool noname_ = true;
    bool datachanged_ = false;
    int suppressed_ = 0;
    TextFormat format_;
    QByteArray original_bytes_;
    QString original_text_;
    int autocopy_ = 0;
    bool notified_ = false;
};

// While one lives, edits of the document do not mark it changed (a conversion, Replace All, a
// reload, closing); the document decides afterwards whether it changed. Outliving its document
// is harmless.
class SuppressChanges {
  public:
    explicit SuppressChanges(Document& d) : d_(&d) { ++d.suppressed_; }
    ~SuppressChanges() {
        if (d_) {
            --d_->suppressed_;
        }
    }
    SuppressChanges(const SuppressChanges&) = delete;
    SuppressChanges& operator=(const SuppressChanges&) = delete;

  private:
    QPointer<Document> d_;
};

}  // namespace kalvane
