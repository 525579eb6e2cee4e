/*
 * Builds the Post Office window and runs its drop box. Text or files dropped into DocDrop switch
 * the mailbox picture to full, and a Convert button hands the matching kind to the Converter, with
 * the box locked until that returns. The window is hidden, not destroyed, when closed, so it can
 * be opened again. Two flags steer it: hello says whether it may stay visible once activated, and
 * converting_ keeps changes made during a conversion from touching the picture.
 */
#include "convert/post_office.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "convert/convert_host.h"
#include "convert/converter.h"
#include "editor/editor_buffer.h"
#include "editor/editor_widget.h"
#include "platform/file_system.h"
#include "rtf/rich_mime.h"

namespace kalvane {

namespace {

constexpr int kHelpTopic = 108;

const char* const kInstructions =
    "1. Select the desired insertion\n"
    "     point in your document.\n"
    "\n"
    "2. Drag a selection from\n"
    "     another application or a\n"
    "     file from Explorer.\n"
    "\n"
    "3. Drop it onto the mailbox.\n"
    "\n"
    "4. Press the desired 'Convert' button.";

QPushButton* button(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(QString::fromLatin1(caption));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // of them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

DragDrop_Dialog::DragDrop_Dialog(Converter& converter, ConvertHost& host, QWidget* parent)
    : QDialog(parent), converter_(converter), host_(host) {
    setObjectName(QStringLiteral("DragDrop_Dialog"));
    setWindowTitle(QStringLiteral("Kalvane Post Office"));
    setAccessibleName(QStringLiteral("Kalvane Post Office"));
    setProperty("HelpContextID", kHelpTopic);
    // Fixed single border, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The window must leave the document usable, since the user sets the insertion point there
    // while it is open.
    setModal(false);

    // The doubled ampersand shows as a single one in the title, where one alone would mark a
    // shortcut key. The accessible name is plain text and takes just one.
    auto* outer = new QGroupBox(QStringLiteral("Drag && Drop \"Mailbox\""), this);
    outer->setObjectName(QStringLiteral("Frame1"));
    outer->setAccessibleName(QStringLiteral("Drag & Drop \"Mailbox\""));
    auto* inner = new QGroupBox(QStringLiteral("Drop Selection Here"), outer);
    inner->setObjectName(QStringLiteral("Frame2"));
    inner->setAccessibleName(QStringLiteral("Drop Selection Here"));

    const double dpi = host_.desktop().logical_dpi();
    DocDrop = new EditorBuffer(inner, dpi);
    DocDrop->setObjectName(QStringLiteral("DocDrop"));
    DocDrop->widget()->setObjectName(QStringLiteral("DocDrop"));
    DocDrop->widget()->setAccessibleName(QStringLiteral("Drop Selection Here"));
    DocDrop->widget()->setFixedSize(DocDrop->twips_to_px(1800), DocDrop->twips_to_px(1100));
    DocDrop->widget()->setContextMenuPolicy(Qt::NoContextMenu);
    DocDrop->setFont(host_.default_font());

    piclist_[0] = QIcon(QStringLiteral(":/icons/mailbox_empty.svg")).pixmap(64, 64);
    piclist_[1] = QIcon(QStringLiteral(":/icons/mailbox_full.svg")).pixmap(64, 64);
    DocPic = new QLabel(inner);
    DocPic->setObjectName(QStringLiteral("DocPic"));
    DocPic->setFixedSize(64, 64);

    auto* drop_row = new QHBoxLayout(inner);
    drop_row->addWidget(DocDrop->widget());
    drop_row->addWidget(DocPic);

    Label1 = new QLabel(outer);
    Label1->setObjectName(QStringLiteral("Label1"));
    QPushButton* help = button("help", "Help", outer);
    auto* outer_layout = new QVBoxLayout(outer);
    outer_layout->addWidget(inner);
    outer_layout->addWidget(Label1);
    outer_layout->addWidget(help, 0, Qt::AlignRight);

    QPushButton* c_table = button("C_Table", "Convert to Table", this);
    QPushButton* c_text = button("C_Text", "Convert to Text", this);
    QPushButton* c_outline = button("C_Outline", "Convert to Outline", this);
    QPushButton* close = button("Close", "Close", this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(c_table);
    buttons->addWidget(c_text);
    buttons->addWidget(c_outline);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(outer);
    layout->addLayout(buttons);
    // The window keeps to the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(c_table, &QPushButton::clicked, this, [this] { drop_process(kToTable); });
    connect(c_text, &QPushButton::clicked, this, [this] { drop_process(kToText); });
    connect(c_outline, &QPushButton::clicked, this, [this] { drop_process(kToOutline); });
    connect(help, &QPushButton::clicked, this, [this] { host_.help_launch(kHelpTopic); });
    connect(close, &QPushButton::clicked, this, &DragDrop_Dialog::close_clicked);
    connect(DocDrop, &EditorBuffer::Change, this, [this] {
        if (!converting_) {
            show_picture(2);
        }
    });
    // File drops are connected only if the buffer's widget really is an EditorWidget; with another
    // kind the cast gives null and the rest of the window works without them.
    if (auto* w = qobject_cast<EditorWidget*>(DocDrop->widget())) {
        connect(w, &EditorWidget::filesDropped, this, &DragDrop_Dialog::files_dropped);
    }

    // Load.
    Label1->setText(QString::fromLatin1(kInstructions));
    Label1->setAccessibleName(Label1->text());
    DocDrop->setVisible(true);
    DocDrop->setText(QString());
    // Comes after setText, because a Change raised by that call would show the full mailbox.
    show_picture(1);
    // Until hello is set, an activation hides the window again, which keeps it out of sight when
    // it is merely loaded.
    hello = false;
}

DragDrop_Dialog::~DragDrop_Dialog() = default;

// n is 1 for empty and 2 for full, one more than the index into piclist_.
void DragDrop_Dialog::show_picture(int n) {
    picture_ = n;
    DocPic->setPixmap(piclist_[n - 1]);
    DocPic->setAccessibleName(n == 1 ? QStringLiteral("Mailbox empty")
                                     : QStringLiteral("Mailbox full"));
}

// The base class handles the event first, so the window's own activation work is finished before
// it may be hidden here. An activation in use puts the palettes away and starts with the empty
// picture.
bool DragDrop_Dialog::event(QEvent* e) {
    const bool done = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate) {
        converting_ = false;
        if (!hello) {
            hide();
        } else {
            host_.hide_palettes();
            show_picture(1);
        }
    }
    return done;
}

void DragDrop_Dialog::closeEvent(QCloseEvent* e) {
    // The close box does what Close does; the window stays loaded.
    e->ignore();
    close_clicked();
}

// hello is cleared before hiding, so a stray activation afterwards cannot bring the window back to
// stay. The palettes return only once the window is gone.
void DragDrop_Dialog::close_clicked() {
    hello = false;
    hide();
    host_.float_palettes();
    host_.test_refocus();
}

// index is a ConversionKind. converting_ has to be set before the converter runs, so that edits to
// the box meanwhile do not show it as full, and the empty picture is set once the conversion has
// returned. The box takes input and drops again only after that.
void DragDrop_Dialog::drop_process(int index) {
    converting_ = true;
    // Nothing more can be dropped while the content is being converted.
    DocDrop->widget()->setAcceptDrops(false);
    DocDrop->widget()->setReadOnly(true);
    converter_.Drop_Convert(index);
    converting_ = false;
    show_picture(1);
    DocDrop->widget()->setReadOnly(false);
    DocDrop->widget()->setAcceptDrops(true);
    host_.float_a_toolbar(this, true);
}

// Each file is read, recognised and inserted by itself, so one that fails brings up its message
// and the rest still go in.
void DragDrop_Dialog::files_dropped(const QStringList& paths) {
    FileSystem& fs = host_.file_system();
    bool first = true;
    for (const QString& path : paths) {
        FileSystem::ReadResult read = fs.read_regular(path);
        std::optional<DroppedContent> content;
        if (read.error == FileSystem::ReadError::None) {
            content = read_dropped_file(read.bytes);
            if (!content) {
                // Only content that was not recognised as it stands is tried again with its zero
                // bytes removed, "a\0b" becoming "ab". Content that reads at once keeps its bytes
                // unchanged.
                read.bytes.replace('\0', QByteArray());
                content = read_dropped_file(read.bytes);
            }
        }
        if (!content) {
            host_.desktop().message(Message{unable_to_open(path, read_failure_reason(read)),
                                            QStringLiteral("File Error"), Icon::Information,
                                            Buttons::Ok});
            continue;
        }
        const double dpi = DocDrop->dpi();
        DocDrop->apply_edit([&](QTextCursor& cursor) {
            // Files dropped together go in one after the other, each on lines of its own.
            if (!first && cursor.selectionStart() > 0 &&
                cursor.document()->characterAt(cursor.selectionStart() - 1) !=
                    QChar::ParagraphSeparator) {
                cursor.insertText(QStringLiteral("\n"));
            }
            insert_dropped_content(*content, cursor, dpi);
        });
        // Reached only after a successful insertion, so a failed file at the head of the list does
        // not make the next one start with a line break.
        first = false;
    }
}

}  // namespace kalvane
