#include "highlight/source_coloring.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "editor/editor_buffer.h"
#include "editor/editor_widget.h"

namespace kalvane {

QColor markup_colour(html::Kind kind, bool dark) {
    using html::Kind;
    switch (kind) {
        case Kind::Tag:
            return dark ? QColor(0x7F, 0xB4, 0xFF) : QColor(0x00, 0x33, 0xB3);
        case Kind::Attribute:
            return dark ? QColor(0xE5, 0xC0, 0x7B) : QColor(0x8A, 0x3B, 0x00);
        case Kind::Value:
            return dark ? QColor(0x98, 0xC3, 0x79) : QColor(0x0A, 0x73, 0x0A);
        case Kind::Comment:
            return dark ? QColor(0x8B, 0x94, 0x9E) : QColor(0x6A, 0x73, 0x7D);
        case Kind::Entity:
            return dark ? QColor(0xF0, 0x7C, 0x86) : QColor(0xB0, 0x10, 0x40);
        case Kind::Declaration:
            return dark ? QColor(0xC6, 0x8F, 0xE0) : QColor(0x6F, 0x2D, 0xA8);
        case Kind::Script:
            return dark ? QColor(0x56, 0xC8, 0xD2) : QColor(0x00, 0x6B, 0x75);
        case Kind::Style:
            return dark ? QColor(0xE0, 0xA0, 0x6E) : QColor(0x8F, 0x4A, 0x00);
        case Kind::CData:
            return dark ? QColor(0xC8, 0xC8, 0x6E) : QColor(0x6B, 0x6B, 0x00);
    }
    return {};
}

bool is_dark_palette(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < 128;
}

SourceColoring::SourceColoring(EditorBuffer& buffer, bool on) : QObject(&buffer), buffer_(buffer) {
    connect(&buffer_, &EditorBuffer::TextSpliced, this, &SourceColoring::on_spliced);
    if (auto* w = qobject_cast<EditorWidget*>(buffer_.widget())) {
        connect(w, &EditorWidget::aboutToPaint, this, &SourceColoring::colour);
    }
    buffer_.widget()->installEventFilter(this);
    idle_.setSingleShot(true);
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, &SourceColoring::catch_up);
    pick_palette();
    set_enabled(on);
}

SourceColoring::~SourceColoring() = default;

void SourceColoring::set_enabled(bool on) {
    if (on == on_) {
        return;
    }
    on_ = on;
    if (on_ && buffer_.long_line_view() != nullptr) {
        stale_ = true;
    } else if (on_) {
        states_.reset(buffer_.plain_text());
    } else {
        states_.clear();
        idle_.stop();
    }
    buffer_.widget()->viewport()->update();
}

template <class Scan>
void SourceColoring::scan_window(qsizetype reach, const Scan& scan) {
    const qsizetype size = buffer_.length();
    const html::LineStates before = states_;
    for (const qsizetype slack : {qsizetype(1) << 16, kScanSlice + (qsizetype(1) << 16)}) {
        const qsizetype end = reach + slack;
        if (end >= size) {
            break;
        }
        if (scan(buffer_.plain_prefix(end)) < end) {
            return;
        }
        states_ = before;
    }
    scan(buffer_.plain_prefix(size));
}

void SourceColoring::catch_up() {
    scan_window(std::max(states_.frontier(), 0) + kScanSlice,
                [this](QStringView text) { return states_.resume(text, kScanSlice); });
    if (states_.pending()) {
        idle_.start();
    }
}

void SourceColoring::pick_palette() {
    dark_ = is_dark_palette(buffer_.widget()->palette());
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        formats_[i] = QTextCharFormat();
        formats_[i].setForeground(markup_colour(html::Kind(i), dark_));
    }
}

bool SourceColoring::eventFilter(QObject* watched, QEvent* e) {
    if (watched == buffer_.widget() && e->type() == QEvent::PaletteChange) {
        const bool was = dark_;
        pick_palette();
        if (was != dark_) {
            buffer_.widget()->viewport()->update();
        }
    }
    return QObject::eventFilter(watched, e);
}

void SourceColoring::on_spliced(int from, int removed, int added) {
    if (!on_ || stale_) {
        return;
    }
    if (buffer_.long_line_view() != nullptr) {
        // Nothing is coloured while the page has a very long line; keeping the states would
        // scan the rest of that line on every keystroke. They are taken again once the
        // widget shows the text itself.
        stale_ = true;
        states_.clear();
        idle_.stop();
        return;
    }
    int end = 0;
    scan_window(qsizetype(from) + added, [&](QStringView t) {
        end = states_.update(t, from, removed, added, kScanSlice);
        return end;
    });
    if (states_.pending()) {
        idle_.start();
    }
    // Lines below the edited one changed state (a comment opened or closed): they are to be
    // drawn again, which the edit alone would not do.
    const QStringView text =
        buffer_.plain_prefix(std::max<qsizetype>(end, qsizetype(from) + added) + 1);
    const qsizetype line_end = text.indexOf(u'\n', std::min<qsizetype>(from + added, text.size()));
    if (line_end < 0 || end > line_end + 1) {
        buffer_.widget()->viewport()->update();
    }
}

void SourceColoring::colour(QTextBlock first, QTextBlock last) {
    QTextDocument* doc = buffer_.document();
    if (first.document() != doc) {
        return;  // a display copy of a page with very long lines: left uncoloured
    }
    if (stale_ && on_) {
        stale_ = false;
        states_.reset(buffer_.plain_text());
    }
    const int shown_end = last.isValid() ? last.position() + last.length() : 0;
    if (on_ && last.isValid() && states_.pending() && states_.frontier() <= shown_end) {
        scan_window(shown_end, [&](QStringView t) { return states_.ensure(t, shown_end); });
    }
    // Each paragraph's characters on their own: reading the text up to the last one would move
    // the mirror's gap there, all of the page between the caret and a far jump.
    QString scratch;
    int dirty_from = -1;
    int dirty_to = -1;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        QTextLayout* layout = b.layout();
        // Text being composed by an input method carries the method's own formats.
        if (layout != nullptr && layout->preeditAreaText().isEmpty()) {
            QList<QTextLayout::FormatRange> want;
            const int length = b.length() - 1;
            if (on_ && length > 0 && length <= kLongestColoured &&
                b.position() + length <= buffer_.length()) {
                spans_.clear();
                html::scan(buffer_.plain_view(b.position(), length, scratch),
                           states_.at(b.position()), &spans_);
                want.reserve(qsizetype(spans_.size()));
                for (const html::Span& s : spans_) {
                    want.append({s.start, s.length, formats_[std::size_t(s.kind)]});
                }
            }
            if (want != layout->formats()) {
                layout->setFormats(want);
                if (dirty_from < 0) {
                    dirty_from = b.position();
                }
                dirty_to = b.position() + b.length();
            }
        }
        if (b == last) {
            break;
        }
    }
    if (dirty_from >= 0) {
        // The paragraphs are laid out again for their new formats as they are drawn, right
        // after this; the layout need not ask for another repaint. Only paragraphs that this
        // paint draws change, so nothing on screen is left with old colours.
        QSignalBlocker quiet(doc->documentLayout());
        doc->markContentsDirty(dirty_from, dirty_to - dirty_from);
    }
}

}  // namespace kalvane
