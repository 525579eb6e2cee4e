#pragma once
// An in-memory settings store that remembers the order in which keys were written.

#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/settings_store.h"

namespace kalvane {

class MemoryStore : public SettingsStore {
  public:
    QString get(const QString& key, const QString& fallback) override {
        reads << key;
        return values.contains(key) ? values.value(key) : fallback;
    }
    void set(const QString& key, const QString& value) override {
        values[key] = value;
        writes << key;
    }
    void flush() override { ++flushes; }
    std::optional<StoreProblem> problem() const override { return bad; }

    QMap<QString, QString> values;
    QStringList reads;
    QStringList writes;
    int flushes = 0;
    std::optional<StoreProblem> bad;  // what problem() reports
};

}  // namespace kalvane
