#pragma once
// One undo (or redo) history of whole-text snapshots, newest first, at most 32 steps.
//
// Only the newest snapshot is held whole; every older one is held as the difference from the
// snapshot after it (the common start and end are not stored twice). Commands change a page
// locally, so 32 steps of a large page cost little more than one copy of it.

#include <QString>
#include <deque>

namespace kalvane {

struct UndoEntry {
    QString text;
    int sel_start = 0;
    int sel_length = 0;
};

class UndoHistory {
  public:
    static constexpr int kMaxSteps = 32;

    // Adds the newest snapshot; the oldest drops out once 32 are held.
    void push(UndoEntry entry);
    // Removes and returns the newest snapshot. Only valid when count() > 0.
    UndoEntry pop();
    void clear();
    int count() const { return static_cast<int>(cells_.size()); }
    // Characters held in memory by all snapshots together.
    qsizetype stored_chars() const;

  private:
    struct Cell {
        QString text;  // whole text for the newest cell; the differing middle for older ones
        qsizetype prefix = 0;
        qsizetype suffix = 0;
        int sel_start = 0;
        int sel_length = 0;
    };
    std::deque<Cell> cells_;
};

}  // namespace kalvane
