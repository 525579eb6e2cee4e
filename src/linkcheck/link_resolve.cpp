/*
 * Turns a link as written into a classified target: the text is cleaned, its scheme is read, and
 * what is not settled by the scheme alone is resolved against a base URL. A page's base comes from
 * document_base, which itself runs the <base href> through resolve_link with the page as base; the
 * result is then the base for the page's other links. Only local targets get a path of bytes,
 * which inside_folder can compare with a root.
 */
#include "linkcheck/link_resolve.h"

#include <array>
#include <iterator>

#include "platform/text_codec.h"
#include "platform/text_decoding.h"

namespace kalvane::links {

namespace {

bool scheme_char(char16_t c, bool first) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (first) {
        return letter;
    }
    return letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// The scheme of an absolute URL, lower case; "" for a relative one.
QString scheme_of(QStringView s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // A colon counts only if scheme characters alone stand before it: "Mailto:x" gives
        // "mailto", while "a/b:c" stops at the slash and is relative. A leading colon gives no
        // scheme either.
        if (c == u':') {
            return i == 0 ? QString() : s.first(i).toString().toLower();
        }
        if (!scheme_char(c, i == 0)) {
            return QString();
        }
    }
    return QString();
}

// The schemes whose paths a browser reads "\" in as "/".
bool special_scheme(const QString& scheme) {
    static const std::array<QLatin1StringView, 6> kSpecial = {
        QLatin1StringView("file"), QLatin1StringView("http"), QLatin1StringView("https"),
        QLatin1StringView("ftp"),  QLatin1StringView("ws"),   QLatin1StringView("wss")};
    for (QLatin1StringView s : kSpecial) {
        if (scheme == s) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString browser_clean_url(const QString& written) {
    qsizetype from = 0;
    qsizetype to = written.size();
    while (from < to && written[from].unicode() <= u' ') {
        ++from;
    }
    while (to > from && written[to - 1].unicode() <= u' ') {
        --to;
    }
    QString out;
    out.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = written[i].unicode();
        // Tabs and line breaks vanish inside the URL too, so "a\nb.html" becomes "ab.html". Blanks
        // inside are kept.
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            continue;
        }
        if (c >= kSpecialBase && c < kSpecialBase + std::size(kSpecials)) {
            out += QChar(kSpecials[c - kSpecialBase]);  // the editor's stand-ins
        } else if (c >= kInvalidByteBase + 0x80 && c <= kInvalidByteBase + 0xFF) {
            out += QChar(0xFFFD);  // a byte no decoder could read, as a browser shows it
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QUrl file_url(const QByteArray& path) {
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + path.toPercentEncoding("/"));
}

QUrl document_base(const QUrl& page, bool has_base, const QString& base_href) {
    if (!has_base) {
        return page;
    }
    const Target t = resolve_link(base_href, page);
    // A <base href> with a drive letter or a script scheme leaves t.url unset and therefore
    // invalid, and the page's own URL is used.
    return t.url.isValid() ? t.url : page;
}

Target resolve_link(const QString& written, const QUrl& base) {
    Target t;
    QString s = browser_clean_url(written);
    const QString scheme = scheme_of(s);
    t.relative = scheme.isEmpty();
    // One letter before the colon is a Windows drive. This test must precede the one for external
    // schemes, which would otherwise take "C:\a" as a URL of scheme "c".
    if (scheme.size() == 1) {
        t.kind = TargetKind::Drive;
        t.scheme = scheme;
        return t;
    }
    if (scheme == QLatin1StringView("javascript") || scheme == QLatin1StringView("vbscript")) {
        t.kind = TargetKind::Unsafe;
        t.scheme = scheme;
        return t;
    }
    if (!scheme.isEmpty() && scheme != QLatin1StringView("file")) {
        t.kind = TargetKind::External;
        t.scheme = scheme;
        t.url = QUrl(s, QUrl::TolerantMode);
        return t;
    }
    // A link without a scheme follows the rule of its base's scheme. Only the part before "?" or
    // "#" is changed: "a\b?c\d" becomes "a/b?c\d".
    if (special_scheme(scheme.isEmpty() ? base.scheme().toLower() : scheme)) {
        qsizetype end = s.size();
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == u'?' || s[i] == u'#') {
                end = i;
                break;
            }
        }
        for (qsizetype i = 0; i < end; ++i) {
            if (s[i] == u'\\') {
                s[i] = u'/';
            }
        }
    }
    const qsizetype hash = s.indexOf(u'#');
    // has_fragment is also true for a bare "#" at the end, where the fragment is empty. The early
    // returns above leave it false.
    if (hash >= 0) {
        t.has_fragment = true;
        t.written_fragment = s.sliced(hash + 1);
    }
    t.url = base.resolved(QUrl(s, QUrl::TolerantMode));
    const QString resolved_scheme = t.url.scheme().toLower();
    if (resolved_scheme != QLatin1StringView("file")) {
        // A relative link on a page whose base is on the web.
        t.kind = TargetKind::External;
        t.scheme = resolved_scheme;
        return t;
    }
    const QString host = t.url.host();
    // On a file page "//server/x" resolves to a file URL with a host, so it is reported as
    // external with the scheme "file".
    if (!host.isEmpty() && host.compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) != 0) {
        t.kind = TargetKind::External;  // a file on another machine
        t.scheme = resolved_scheme;
        return t;
    }
    t.kind = TargetKind::Local;
    // The encoded form is pure ASCII, so toLatin1 loses nothing, and decoding to bytes keeps names
    // that are not valid UTF-8: "%FF" becomes the single byte FF.
    t.path = QByteArray::fromPercentEncoding(t.url.path(QUrl::FullyEncoded).toLatin1());
    if (t.path.isEmpty()) {
        t.path = QByteArrayLiteral("/");
    }
    if (t.has_fragment) {
        t.fragment = QUrl::fromPercentEncoding(t.url.fragment(QUrl::FullyEncoded).toLatin1());
    }
    return t;
}

bool inside_folder(const QByteArray& path, const QByteArray& root) {
    // The root "/" needs its own case, since the check below looks for a slash after the root and
    // "/a" has none there.
    if (root == "/") {
        return path.startsWith('/');
    }
    // root must not end in a slash. The character after it has to be "/", so that "/site2/x" does
    // not count as inside "/site".
    return path == root ||
           (path.startsWith(root) && path.size() > root.size() && path[root.size()] == '/');
}

}  // namespace kalvane::links
