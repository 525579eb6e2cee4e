/*
 * Puts tag templates around the editor's selection and runs registered actions for strings that
 * start with "!". process_comm first makes sure a document is open, then either looks the string
 * up in the command table or hands it to process_tag, which checks the length and passes it to
 * insert_template. The fixed tags such as bold enter at process_tag.
 */
#include "tags/tag_engine.h"

#include "editor/editor_buffer.h"
#include "tags/tag_host.h"
#include "tags/template.h"

namespace kalvane {

TagEngine::TagEngine(TagHost& host) : host_(host) {}

void TagEngine::process_tag(const QString& q) {
    if (q.size() <= kMaxTemplateLength) {
        insert_template(q);
    } else {
        host_.test_refocus();
    }
}

void TagEngine::insert_template(const QString& q) {
    EditorBuffer* ed = host_.current_editor();
    if (ed && !q.isEmpty()) {
        host_.undo_push();
        const SplitTemplate t = split_template(q);
        int s = ed->SelStart();
        const int l = ed->SelLength();
        int e = s + l;
        if (!t.head.isEmpty()) {
            // Emptying the selection first makes setSelText insert the head instead of replacing
            // the selected text. With a selection at 10 of length 4 and the head "<B>", s becomes
            // 13 and e becomes 17.
            ed->setSelLength(0);
            ed->setSelText(t.head);
            s += static_cast<int>(t.head.size());
            e += static_cast<int>(t.head.size());
            ed->setSelStart(s);
            ed->setSelLength(l);
        }
        if (!t.tail.isEmpty()) {
            // The tail goes in at e, which already counts the head; inserting there moves the
            // caret, so the old selection is set again afterwards.
            ed->setSelStart(e);
            ed->setSelLength(0);
            ed->setSelText(t.tail);
            ed->setSelStart(s);
            ed->setSelLength(l);
        }
    }
    host_.test_refocus();
}

void TagEngine::process_comm(const QString& q) {
    if (host_.files_open() <= 0)
        host_.new_document(true);
    if (!q.startsWith(u'!')) {
        process_tag(q);
        return;
    }
    const auto it = commands_.constFind(q);
    if (it != commands_.constEnd() && *it) {
        // A copy, so that an action that re-registers itself runs to its end.
        const std::function<void()> action = *it;
        action();
    }
}

void TagEngine::register_command(const QString& name, std::function<void()> action) {
    if (action)
        commands_.insert(name, std::move(action));
    else
        commands_.remove(name);
}

bool TagEngine::has_command(const QString& name) const {
    return commands_.contains(name);
}

void TagEngine::do_bold() {
    process_tag(QStringLiteral("<B>|</B>"));
}
void TagEngine::do_italic() {
    process_tag(QStringLiteral("<I>|</I>"));
}
void TagEngine::do_underline() {
    process_tag(QStringLiteral("<U>|</U>"));
}
void TagEngine::do_center() {
    process_tag(QStringLiteral("<Center>|</Center>"));
}

}  // namespace kalvane
