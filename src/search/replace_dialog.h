#pragma once
// Replace_dialog: finds the search text and replaces one match at a time or all of them, the
// latter with the progress window.

#include <QPointer>
#include <vector>

#include "search/search_dialog.h"

namespace kalvane {

class Replace_dialog : public SearchDialog {
    Q_OBJECT
  public:
    // Replace All works in slices of about this many milliseconds and lets events through
    // between them.
    static constexpr int kSliceMs = 40;
    int slice_ms = kSliceMs;

    Replace_dialog(SearchHost& host, QWidget* parent);

    QString last_replace;
    // The translated texts of the last operation.
    QString search_text;
    QString replace_text;
    // Close was pressed: a running Replace All stops.
    int stop_requested = 0;
    // A found match is selected; the next Replace click replaces it.
    int match_pending = 0;

    QComboBox* combo2() const { return combo2_; }

    // Prepares and shows the dialog. Every document takes one undo snapshot before its first
    // replacement from here on.
    void find_do();
    // One Find Next, or Replace All.
    void find_process(bool replace_all);
    // The Replace button: replaces the match that Find Next selected while it is still the
    // selection, else searches.
    void replace_clicked();

  protected:
    void close_clicked() override;

  private:
    void replace_all(EditorBuffer& ed, int options);
    // The undo snapshot before the first replacement in ed since the dialog opened.
    void snapshot_once(EditorBuffer& ed);
    void report(const QString& text);

    QComboBox* combo2_ = nullptr;
    // Where the match of the last Find Next stood.
    QPointer<EditorBuffer> found_in_;
    int found_start_ = 0;
    int found_length_ = 0;
    std::vector<QPointer<EditorBuffer>> snapshots_;
};

}  // namespace kalvane
