/*
 * Converts text between a named character set and Qt's UTF-16 strings through two interchangeable
 * back ends. The lookup by name prefers Qt's own converters and falls back to iconv, returning
 * null when neither accepts the name. Decoding with iconv marks unreadable input and carries on,
 * while encoding in either back end is all or nothing: text that fails to convert yields no bytes
 * at all. Converters are opened anew for each call, so an object keeps only its name and no shift
 * state passes between calls.
 */
#include "platform/charset.h"

#include <iconv.h>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>

namespace kalvane {

namespace {

class QtCharset : public Charset {
  public:
    explicit QtCharset(QByteArray name) : name_(std::move(name)) {}

    QString decode(QByteArrayView bytes) const override {
        QStringDecoder d(name_.constData());
        QString out = d(bytes);
        return out;
    }

    std::optional<QByteArray> encode(QStringView text) const override {
        QStringEncoder e(name_.constData());
        QByteArray out = e(text);
        if (e.hasError()) {
            return std::nullopt;
        }
        // Some converters put a substitute in silently; reading the bytes back tells.
        if (decode(out) != text) {
            return std::nullopt;
        }
        return out;
    }

  private:
    QByteArray name_;
};

class IconvCharset : public Charset {
  public:
    explicit IconvCharset(QByteArray name) : name_(std::move(name)) {}

    QString decode(QByteArrayView bytes) const override {
        iconv_t cd = iconv_open("UTF-16LE", name_.constData());
        QString out;
        if (cd == iconv_t(-1)) {
            return out;
        }
        char* in = const_cast<char*>(bytes.data());
        size_t in_left = size_t(bytes.size());
        // The buffer bounds one round, not the result: E2BIG means that it filled up, and the next
        // round continues from the advanced input pointer with the buffer empty again.
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        while (in_left > 0) {
            char* o = buffer.data();
            size_t o_left = size_t(buffer.size());
            const size_t r = iconv(cd, &in, &in_left, &o, &o_left);
            append_utf16(&out, buffer.constData(), buffer.size() - qsizetype(o_left));
            if (r == size_t(-1) && errno != E2BIG) {
                // A byte the charset cannot read: one replacement character, then go on.
                out.append(QChar(QChar::ReplacementCharacter));
                // Stepping over one byte guarantees that the loop ends. A sequence cut short at
                // the end of the input (EINVAL) comes through here too.
                ++in;
                --in_left;
                // Puts the converter back in its initial shift state, so the bytes after the bad
                // one are read afresh.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* o = buffer.data();
        size_t o_left = size_t(buffer.size());
        // A null input flushes what the converter still holds back, such as a character waiting
        // for a possible combining mark.
        iconv(cd, nullptr, nullptr, &o, &o_left);
        append_utf16(&out, buffer.constData(), buffer.size() - qsizetype(o_left));
        iconv_close(cd);
        return out;
    }

    std::optional<QByteArray> encode(QStringView text) const override {
        iconv_t cd = iconv_open(name_.constData(), "UTF-16LE");
        if (cd == iconv_t(-1)) {
            return std::nullopt;
        }
        // iconv counts bytes, two for each UTF-16 unit: 3 units make 6 bytes.
        QByteArray units(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        char* in = units.data();
        size_t in_left = size_t(units.size());
        QByteArray out;
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        bool ok = true;
        while (in_left > 0) {
            char* o = buffer.data();
            size_t o_left = size_t(buffer.size());
            const size_t r = iconv(cd, &in, &in_left, &o, &o_left);
            out.append(buffer.constData(), buffer.size() - qsizetype(o_left));
            if (r == size_t(-1) && errno != E2BIG) {
                ok = false;
                break;
            }
        }
        if (ok) {
            char* o = buffer.data();
            size_t o_left = size_t(buffer.size());
            // Stateful charsets need a closing sequence here: ISO-2022-JP returns to ASCII after
            // Japanese text.
            iconv(cd, nullptr, nullptr, &o, &o_left);
            out.append(buffer.constData(), buffer.size() - qsizetype(o_left));
        }
        iconv_close(cd);
        if (!ok) {
            return std::nullopt;
        }
        return out;
    }

  private:
    static void append_utf16(QString* out, const char* p, qsizetype n) {
        out->append(QStringView(reinterpret_cast<const char16_t*>(p), n / 2));
    }

    QByteArray name_;
};

}  // namespace

std::unique_ptr<Charset> Charset::find(const QString& name) {
    const QByteArray n = name.trimmed().toLatin1();
    if (n.isEmpty()) {
        return nullptr;
    }
    if (QStringDecoder(n.constData()).isValid()) {
        return std::make_unique<QtCharset>(n);
    }
    // Opened only to learn whether iconv knows the name.
    iconv_t cd = iconv_open("UTF-16LE", n.constData());
    if (cd == iconv_t(-1)) {
        return nullptr;
    }
    iconv_close(cd);
    return std::make_unique<IconvCharset>(n);
}

}  // namespace kalvane
