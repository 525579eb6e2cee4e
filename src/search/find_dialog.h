#pragma once
// Find_dialog: searches the active document forward for the search text.

#include <functional>

#include "search/search_dialog.h"

namespace kalvane {

class Find_dialog : public SearchDialog {
    Q_OBJECT
  public:
    Find_dialog(SearchHost& host, QWidget* parent);

    // Prepares and shows the dialog.
    void find_do();
    // The FindNext button, and Enter in the search box.
    void find_next();

    // The "&Replace" button: the frame switches to the Replace dialog (do_find(true)).
    std::function<void()> open_replace;

  protected:
    void close_clicked() override;
};

}  // namespace kalvane
