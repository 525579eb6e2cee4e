#include "platform/settings_store.h"

#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

namespace kalvane {

namespace {
const QString kGroup = QStringLiteral("defaults");
}

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Kalvane"), QStringLiteral("Kalvane"))) {
    settings_->beginGroup(kGroup);
}

QtSettingsStore::QtSettingsStore(const QString& ini_path)
    : settings_(std::make_unique<QSettings>(ini_path, QSettings::IniFormat)) {
    settings_->beginGroup(kGroup);
}

QtSettingsStore::~QtSettingsStore() {
    settings_->endGroup();
    settings_->sync();
}

QString QtSettingsStore::get(const QString& key, const QString& fallback) {
    const QVariant value = settings_->value(key);
    if (!value.isValid())
        return fallback;
    // A hand-edited value with unquoted commas reads back as a list; keep it as the text it was.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void QtSettingsStore::set(const QString& key, const QString& value) {
    settings_->setValue(key, value);
    if (!written_.contains(key)) {
        written_ << key;
    }
}

void QtSettingsStore::flush() {
    settings_->sync();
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
                section.insert(key, line);
                section_order << key;
            } else if (!line.isEmpty()) {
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
    if (save.open(QIODevice::WriteOnly) && save.write(out) == out.size()) {
        save.commit();
    }
}

}  // namespace kalvane
