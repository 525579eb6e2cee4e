#pragma once
// The user's own palette commands and their tab-separated export file.

#include <QByteArray>
#include <QString>
#include <array>

namespace kalvane {

class TagHost;

struct UserTab {
    QString caption;  // a record is defined exactly when this is not empty
    QString tooltip;
    QString command;  // a tag template or a "!" command name
    bool operator==(const UserTab&) const = default;
};

inline constexpr int kUserTabCount = 32;
using UserTabs = std::array<UserTab, kUserTabCount>;

// Number of records with a caption.
int count_defined(const UserTabs& tabs);

// The export file: a heading line "Caption<TAB>Command<TAB>ToolTip" and one line per record
// (caption, command, tooltip), each ended by CR LF. Windows-1252 when every character fits
// and the bytes cannot be mistaken for UTF-8; otherwise the whole file is UTF-8 behind a
// byte-order mark, so nothing is lost and import_usertabs reads back exactly what was written.
QByteArray export_usertabs(const UserTabs& tabs);

// Reads a file written by export_usertabs (or by hand): the heading line is skipped and line
// i + 2 updates record i. Lines end at CR LF, a lone CR or a lone LF. An empty or missing line
// keeps its record; a line without a tab keeps caption and command and becomes the tooltip;
// with one tab the caption is taken and the whole line becomes the tooltip. Each field is cut
// to kMaxTemplateLength characters so that no file can make a tab too wide to draw. Text is
// UTF-8 when it starts with a byte-order mark or is valid UTF-8, Windows-1252 otherwise.
void import_usertabs(const QByteArray& bytes, UserTabs* tabs);
// True when one of lines 2 to 33, the lines of the records, holds a tab: anything else is not
// a custom command file and would only blank the records' tooltips.
bool holds_custom_commands(const QByteArray& bytes);

// Windows-1252 text, the five undefined bytes read as the control characters of the same code.
QString decode_windows1252(const QByteArray& bytes);
// Appends text to *out as Windows-1252; false (with *out unspecified) when some character has
// no byte in that set.
bool encode_windows1252(const QString& text, QByteArray* out);

// Export menu command: asks for a file and writes the whole table to it. A file that cannot be
// written is reported in a message box; the table never changes. Returns true when written.
bool export_defs(TagHost& host);

// Import: asks for a file and reads records from it into host.usertabs(), from at most its
// first kMaxDefsFileBytes. A cancelled dialog, or a file that cannot be read or is not a
// regular file, changes nothing silently; a file that holds no custom commands changes nothing
// and is reported. Rebuilding the Custom palette is the caller's part. Returns true when a
// file was read.
inline constexpr qint64 kMaxDefsFileBytes = 64LL * 1024 * 1024;
bool read_defs(TagHost& host);

}  // namespace kalvane
