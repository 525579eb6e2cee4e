#pragma once
// Character sets named in pages (ISO-8859-2, windows-1250, KOI8-R, Shift_JIS, ...): Qt's own
// converters where they know the name, the C library's iconv otherwise.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

namespace kalvane {

class Charset {
  public:
    virtual ~Charset() = default;
    // nullptr when neither converter knows name.
    static std::unique_ptr<Charset> find(const QString& name);

    // Bytes the charset cannot read become U+FFFD.
    virtual QString decode(QByteArrayView bytes) const = 0;
    // nullopt when text holds a character the charset cannot hold.
    virtual std::optional<QByteArray> encode(QStringView text) const = 0;
};

}  // namespace kalvane
