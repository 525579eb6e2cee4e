#pragma once
// The per-user store of preferences: text values by key in one section.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

namespace kalvane {

// A stored settings file that could not be used at start-up, and why ("Permission denied",
// "it is a folder"). The store then starts with nothing stored and has moved the file to
// path + ".bad", so that nothing it held is overwritten.
struct StoreProblem {
    QString path;
    QString reason;
};

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual std::optional<StoreProblem> problem() const { return std::nullopt; }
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
    std::optional<StoreProblem> problem() const override { return problem_; }
    QString get(const QString& key, const QString& fallback) override;
    void set(const QString& key, const QString& value) override;
    void flush() override;

  private:
    // QSettings sorts the keys of a section; rewrite the file so that they stand in the order
    // the program wrote them, which is the order a person reading the file expects.
    void reorder_file();
    // Checks the file at path before anything reads it, makes settings_ with make, and moves an
    // unusable file aside.
    template <typename Make>
    void open(const QString& path, Make make);

    std::optional<StoreProblem> problem_;

    // Null when an unusable file could not be moved aside: then nothing is written over it.
    std::unique_ptr<QSettings> settings_;
    QStringList written_;
};

}  // namespace kalvane
