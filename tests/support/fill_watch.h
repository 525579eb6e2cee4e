#pragma once
// Sees every document window as it is made and records the layout width of its editor when
// its text is written, and the relayouts of its paragraphs after that: a page must be filled
// at the width it is shown at, and laid out once.

#include <QChildEvent>
#include <QList>
#include <QObject>
#include <memory>

#include "documents/child.h"
#include "editor/editor_buffer.h"
#include "editor/editor_widget.h"

namespace kalvane {

class FillWatch : public QObject {
  public:
    QList<int> filled_at;
    int relayouts_after_fill = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* c = e->type() == QEvent::ChildAdded
                      ? qobject_cast<Child*>(static_cast<QChildEvent*>(e)->child())
                      : nullptr;
        if (c != nullptr) {
            auto* w = qobject_cast<EditorWidget*>(c->editor().widget());
            auto filled = std::make_shared<bool>(false);
            connect(&c->editor(), &EditorBuffer::TextSpliced, this, [this, w, filled] {
                filled_at.push_back(w->layout_width());
                *filled = true;
            });
            connect(w, &EditorWidget::relaidOut, this, [this, filled] {
                if (*filled) {
                    ++relayouts_after_fill;
                }
            });
        }
        return QObject::eventFilter(watched, e);
    }
};

}  // namespace kalvane
