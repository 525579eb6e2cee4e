#pragma once
// The conversions as commands on a document: tabbed list to table and back, formatted
// text and outlines to HTML, the RTF import of the File menu and the Post Office's drops. Each
// conversion works on the document it started in to its end: the document's notifications
// are off and its editor hidden meanwhile, the progress window is the one window taking
// input, and a second conversion cannot start inside the first.

#include <QPointer>
#include <QString>
#include <functional>

#include "platform/progress_window.h"

class QTextCursor;
class QTextDocument;

namespace kalvane {

class ConvertHost;
class Document;
class DragDrop_Dialog;
class EditorBuffer;
class TagEngine;

// The conversion kinds of the import and the Post Office.
enum ConversionKind : int { kToTable = 0, kToText = 1, kToOutline = 2 };

class Converter {
  public:
    explicit Converter(ConvertHost& host);
    ~Converter();

    // "!Tab_Table", "!Table_Tab", "!Text_HTML" and "!Outline_HTML" ("!DragDrop" is a row of the
    // frame's command table).
    void register_commands(TagEngine& engine);

    void tabs_to_table(Document& c);
    void table_to_tabs(Document& c);
    void text_to_html(Document& c);
    void outline_to_html(Document& c);
    // kind 0 table, 1 text, 2 outline.
    void convert(int kind, Document& c);

    // The whole text back in the default font, left aligned; colours stay.
    void reset_formatting(EditorBuffer& buffer);

    // The File menu's Import items: an RTF file inserted at the caret and converted.
    void import_rtf(const QString& title, int kind);
    // The Post Office's Convert buttons: what lies in its drop box, inserted and converted.
    void Drop_Convert(int index);

    // Loads the Post Office hidden (at start-up).
    void load_post_office();
    // The Edit menu item and "!DragDrop": opens the Post Office for use.
    void open_post_office();
    DragDrop_Dialog* post_office() const;

    // The clock the conversions pace themselves by (events let through about every 30 ms of
    // it); tests give one of their own.
    void set_clock(MsClock clock);

  private:
    // Runs insert at the caret of c's editor and selects what it inserted.
    void insert_and_select(Document& c, const std::function<void(QTextCursor&)>& insert);
    // Imports content into c at its caret converted by kind, as inserting it and converting
    // the inserted range would, without putting the rich content into the editor first.
    void import_converted(Document& c, const QTextDocument& content,
                          const std::function<void(QTextCursor&)>& insert, int kind);

    ConvertHost& host_;
    QPointer<DragDrop_Dialog> post_office_;
    MsClock clock_;
};

}  // namespace kalvane
