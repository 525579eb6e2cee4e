/*
 * Keeps text values in one group of an INI file through QSettings, and sets aside a file that
 * cannot be used. Both constructors go through open(), which leaves settings_ either ready inside
 * the group or null; get() then answers with the fallback, and set() and flush() do nothing. set()
 * also notes each key's first write in written_, and flush() syncs before it puts the lines on
 * disk into that order.
 */
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace kalvane {

namespace {
const QString kGroup = QStringLiteral("defaults");

// Where QSettings keeps the user's INI file of organisation and application "Kalvane".
QString user_settings_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kalvane/Kalvane.ini");
}

// Why the file at path cannot be read, judged before QSettings opens it (a FIFO would block
// it forever); "" when it can, or when there is no file.
QString unreadable_reason(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        // A link whose target is missing also counts as no file.
        return QString();
    }
    if (info.isDir()) {
        return QStringLiteral("it is a folder");
    }
    if (!info.isFile()) {
        return QStringLiteral("it is not a regular file");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return file.errorString();
    }
    return QString();
}

}  // namespace

template <typename Make>
void QtSettingsStore::open(const QString& path, Make make) {
    QString reason = unreadable_reason(path);
    if (reason.isEmpty()) {
        settings_ = make();
        if (settings_->status() == QSettings::NoError) {
            settings_->beginGroup(kGroup);
            return;
        }
        reason = QStringLiteral("it is not a valid settings file");
        // Lets go of the file before it is renamed and a new QSettings is made for the same path.
        settings_.reset();
    }
    problem_ = StoreProblem{path, reason};
    const QString bad = path + QStringLiteral(".bad");
    const QFileInfo old_bad(bad);
    // QDir::rename() does not replace an existing file, so an earlier .bad has to go first.
    // exists() follows links, hence the separate test for a dangling one. A folder of that name
    // stays and makes the rename fail.
    if ((old_bad.exists() || old_bad.isSymLink()) && !old_bad.isDir()) {
        QFile::remove(bad);
    }
    if (!QDir().rename(path, bad)) {
        return;
    }
    settings_ = make();
    // The path is free now, so this second QSettings starts empty.
    settings_->beginGroup(kGroup);
}

QtSettingsStore::QtSettingsStore() {
    open(user_settings_path(), [] {
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           QStringLiteral("Kalvane"), QStringLiteral("Kalvane"));
    });
}

QtSettingsStore::QtSettingsStore(const QString& ini_path) {
    open(ini_path,
         [ini_path] { return std::make_unique<QSettings>(ini_path, QSettings::IniFormat); });
}

QtSettingsStore::~QtSettingsStore() {
    if (settings_) {
        settings_->endGroup();
        settings_->sync();
    }
}

QString QtSettingsStore::get(const QString& key, const QString& fallback) {
    if (!settings_)
        return fallback;
    const QVariant value = settings_->value(key);
    // Only a key that is not stored is invalid.
    if (!value.isValid())
        return fallback;
    // A hand-edited value with unquoted commas reads back as a list; keep it as the text it was.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void QtSettingsStore::set(const QString& key, const QString& value) {
    if (!settings_)
        return;
    settings_->setValue(key, value);
    // A key keeps the place of its first write, however often it is set again.
    if (!written_.contains(key)) {
        written_ << key;
    }
}

void QtSettingsStore::flush() {
    if (!settings_)
        return;
    settings_->sync();
    // The sync must come first, as reorder_file() works on the file that QSettings has written.
    // After a failed sync the file is left alone.
    if (settings_->status() == QSettings::NoError && !written_.isEmpty()) {
        reorder_file();
    }
}

void QtSettingsStore::reorder_file() {
    QFile file(settings_->fileName());
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // Lines of the section, by key; everything else stays where it was.
    const QByteArray header = "[" + kGroup.toUtf8() + "]";
    QList<QByteArray> before;
    QList<QByteArray> after;
    QMap<QByteArray, QByteArray> section;
    QList<QByteArray> section_order;
    int state = 0;  // 0 before the section, 1 inside it, 2 after it
    for (const QByteArray& line : lines) {
        if (state == 1 && line.startsWith('[')) {
            state = 2;
        }
        if (state == 1) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0) {
                const QByteArray key = line.left(eq);
                // For a repeated key the last line wins; section_order then holds the key twice,
                // which the take() below makes harmless.
                section.insert(key, line);
                section_order << key;
            } else if (!line.isEmpty()) {
                // A line without a key is carried behind the section instead of being lost.
                after << line;
            }
            continue;
        }
        if (state == 0 && line.trimmed() == header) {
            state = 1;
            continue;
        }
        (state == 0 ? before : after) << line;
    }
    // Without the section there is nothing to order, and the file stays untouched.
    if (state == 0) {
        return;
    }
    QByteArray out;
    for (const QByteArray& line : before) {
        if (!line.isEmpty()) {
            out += line + "\n";
        }
    }
    if (!out.isEmpty()) {
        out += "\n";
    }
    out += header + "\n";
    // With Alpha, Font and Zoom in the file and Zoom, Alpha written in this run, the result is
    // Zoom, Alpha, Font. take() removes each line as it is placed, so the second loop adds only
    // the rest, in file order.
    for (const QString& key : written_) {
        const QByteArray k = key.toUtf8();
        if (section.contains(k)) {
            out += section.take(k) + "\n";
        }
    }
    for (const QByteArray& key : section_order) {
        if (section.contains(key)) {
            out += section.take(key) + "\n";
        }
    }
    QByteArray rest;
    for (const QByteArray& line : after) {
        rest += line + "\n";
    }
    if (!rest.trimmed().isEmpty()) {
        out += "\n" + rest.trimmed() + "\n";
    }
    QSaveFile save(settings_->fileName());
    // The old file is replaced only by commit(); after a failed or short write it stays whole.
    if (save.open(QIODevice::WriteOnly) && save.write(out) == out.size()) {
        save.commit();
    }
}

}  // namespace kalvane
