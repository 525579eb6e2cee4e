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

    QMap<QString, QString> values;
    QStringList reads;
    QStringList writes;
    int flushes = 0;
};

}  // namespace kalvane
