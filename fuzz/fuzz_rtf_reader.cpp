// Feeds arbitrary bytes to the RTF reader, then checks that what it made survives the writer:
// writing the document and reading it back gives the same text.

#include <QByteArray>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

#include "rtf/rtf_codec.h"

using namespace kalvane;

namespace {

constexpr double kDpi = 96;

QString text_of(const QTextDocument& doc) {
    return doc.toRawText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_rtf_reader";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    const QByteArray rtf =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("[]"));
    cursor.setPosition(1);
    rtf_insert(rtf, cursor, kDpi);
    if (cursor.hasSelection() || cursor.position() != doc.characterCount() - 2) {
        std::abort();  // the cursor must end just after the inserted content
    }

    QTextDocument again;
    QTextCursor second(&again);
    rtf_insert(rtf_from_document(doc, kDpi), second, kDpi);
    if (text_of(again) != text_of(doc)) {
        std::abort();
    }
    return 0;
}
