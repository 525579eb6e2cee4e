#pragma once
// The Find and Replace dialogs of the frame, loaded hidden once and kept for the whole run, and
// do_find, which opens them.

#include <QPointer>

namespace kalvane {

class Find_dialog;
class Replace_dialog;
class SearchHost;

class Search {
  public:
    // Loads both dialogs, hidden, as windows of the host's frame.
    explicit Search(SearchHost& host);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // Opens the Replace dialog when replace is true, else the Find dialog.
    void do_find(bool replace);

    Find_dialog& find_dialog() const;
    Replace_dialog& replace_dialog() const;

  private:
    QPointer<Find_dialog> find_;
    QPointer<Replace_dialog> replace_;
};

}  // namespace kalvane
