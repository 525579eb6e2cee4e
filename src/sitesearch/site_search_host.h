#pragma once
// What the search over a folder's files needs from the frame: the open documents, whose text is
// searched instead of their files, and their edits. Main implements it; every member is called
// on the user-interface thread.

#include <QString>
#include <optional>
#include <vector>

#include "sitesearch/site_query.h"

namespace kalvane {

class SiteSearchHost {
  public:
    virtual ~SiteSearchHost() = default;

    struct OpenDocument {
        quint64 id = 0;  // the frame's own, never 0, not reused during the run
        QString path;    // the document's file
        QString text;    // as it is now, line breaks "\n" (the editor's Text)
    };
    // Every open document that has a file.
    virtual std::vector<OpenDocument> open_documents() = 0;
    // The text of document id as it is now; nothing once it is closed.
    virtual std::optional<QString> document_text(quint64 id) = 0;
    // Makes edits (in order, offsets of the text as it is now) in document id as one undo step
    // of its own, and leaves it unsaved and marked changed. False when it cannot.
    virtual bool replace_in_document(quint64 id, const std::vector<TextEdit>& edits) = 0;
    // Takes back that step while it is still the document's latest one; false otherwise (also
    // when the document was closed).
    virtual bool undo_replace_in_document(quint64 id) = 0;
};

}  // namespace kalvane
