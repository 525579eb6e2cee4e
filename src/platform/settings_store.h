#pragma once
// The per-user store of preferences: text values by key in one section.

#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace kalvane {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual QString get(const QString& key, const QString& fallback) = 0;
    virtual void set(const QString& key, const QString& value) = 0;
    virtual void flush() = 0;
};

// QSettings, organisation and application "Kalvane", group "defaults".
class QtSettingsStore : public SettingsStore {
  public:
    QtSettingsStore();
    // For tests: an INI file of its own.
    explicit QtSettingsStore(const QString& ini_path);
    ~QtSettingsStore() override;
    QString get(const QString& key, const QString& fallback) override;
    void set(const QString& key, const QString& value) override;
    void flush() override;

  private:
    // QSettings sorts the keys of a section; rewrite the file so that they stand in the order
    // the program wrote them, which is the order a person reading the file expects.
    void reorder_file();

    std::unique_ptr<QSettings> settings_;
    QStringList written_;
};

}  // namespace kalvane
