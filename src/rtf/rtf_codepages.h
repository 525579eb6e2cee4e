#pragma once
// Code pages of RTF text: the bytes of \'hh escapes and of 8-bit text are characters of the
// code page of the current font (its \fcharset or \cpg) or, failing that, of the document
// (\ansicpg).

#include <QByteArray>
#include <QString>
#include <memory>

namespace kalvane {

inline constexpr int kCodePageUtf8 = 65001;

// The Windows code page of an \fcharset value; 0 when the charset names no code page of its
// own (ANSI, default, symbol), so that the document's code page applies.
int code_page_of_charset(int charset);

// Decodes bytes in one code page. The common single-byte pages are built in; the others go
// through the platform's converters, and unknown ones read as windows-1252.
class CodePageDecoder {
  public:
    explicit CodePageDecoder(int code_page);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    int code_page() const { return code_page_; }
    // Appends the characters of bytes to out. Bytes of a multi-byte page that are cut off at
    // the end of the chunk read as U+FFFD.
    void decode(const char* bytes, qsizetype size, QString& out);

  private:
    struct Converter;
    int code_page_;
    const char16_t* table_ = nullptr;  // 128 entries for 0x80-0xFF
    std::unique_ptr<Converter> converter_;
};

// Single-byte tables, for the writer: the byte of c in windows-1252, or -1.
int windows1252_byte(char16_t c);

// True when bytes are well-formed UTF-8 holding at least one multi-byte sequence.
bool looks_like_utf8(const char* bytes, qsizetype size);

}  // namespace kalvane
