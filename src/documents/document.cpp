/*
 * Holds one page's text in an editor buffer together with its file's name, format and changed
 * flag. Edits reach the flag through the buffer's Change signal, and a new name or flag value goes
 * out as caption_changed. Filling records the format and any original bytes, which save_to later
 * uses to choose between writing those bytes back and encoding the text afresh.
 */
#include "documents/document.h"

#include "documents/file_loading.h"
#include "documents/paths.h"
#include "editor/editor_buffer.h"

namespace kalvane {

Document::Document(QWidget* parent, double dpi, int number)
    : QObject(parent),
      editor_(new EditorBuffer(parent, dpi)),
      filename_(QStringLiteral("document") + QString::number(number)) {
    setObjectName(QStringLiteral("Document"));
    connect(editor_, &EditorBuffer::Change, this, [this] {
        // While suppressed, the command that suppressed the changes decides: a reload leaves
        // its page unchanged throughout, Replace All marks it once, at its end.
        if (!suppress_changes()) {
            set_datachanged(true);
        }
    });
}

Document::~Document() {
    delete editor_;
}

void Document::set_file(const QString& name) {
    // Folder and noname_ are set before the name, because set_filename may emit caption_changed at
    // once and its listeners should find them already up to date.
    pathname_ = path_of(name);
    noname_ = false;
    set_filename(name);
}

void Document::set_filename(const QString& name) {
    if (filename_ != name) {
        filename_ = name;
        emit caption_changed();
    }
}

void Document::set_datachanged(bool changed) {
    if (datachanged_ != changed) {
        datachanged_ = changed;
        emit caption_changed();
    }
}

QString Document::caption() const {
    return filename_ + (datachanged_ ? QStringLiteral(" (Changed)") : QString());
}

void Document::keep_original(const QByteArray& bytes, const QString& text) {
    original_bytes_ = bytes;
    original_text_ = text;
}

bool Document::save_to(FileSystem& fs, const QString& path, bool references, bool over_link) {
    const QString text = editor_->Text();
    // Null bytes mean nothing was kept. The text itself is compared, not the changed flag, so an
    // edit that was taken back still writes the original bytes.
    const bool unchanged = !original_bytes_.isNull() && text == original_text_;
    // The encoder gets a copy it may alter; format_ takes it over only once the write has
    // succeeded.
    TextFormat format = format_;
    const QByteArray bytes =
        unchanged ? original_bytes_ : encode_text_file(text, &format, references);
    if (!(over_link ? fs.write_over_link(path, bytes) : fs.write_file(path, bytes))) {
        return false;
    }
    format_ = format;
    if (!unchanged) {
        original_bytes_ = QByteArray();
        original_text_ = QString();
    }
    return true;
}

void Document::fill(const QString& text, const TextFormat& format, const QByteArray& original,
                    const FileSystem::FileStamp& loaded, const FileSystem::FileStamp& seen) {
    format_ = format;
    if (original.isNull()) {
        keep_original(QByteArray(), QString());
    } else {
        keep_original(original, text);
    }
    loaded_stamp = loaded;
    seen_stamp = seen;
    editor_->setText(text);
}

void Document::fill(const LoadedFile& loaded) {
    fill(loaded.decoded.text, loaded.decoded.format,
         loaded.decoded.keep_original ? loaded.original : QByteArray(), loaded.stamp, loaded.stamp);
    // Runs after the text is set, since without SuppressChanges the Change signal may have just
    // marked the document changed.
    set_datachanged(false);
}

}  // namespace kalvane
