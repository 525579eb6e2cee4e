#include "platform/settings_store.h"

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
}

void QtSettingsStore::flush() {
    settings_->sync();
}

}  // namespace kalvane
