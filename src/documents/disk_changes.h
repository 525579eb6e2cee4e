#pragma once
// Files changed by other programs: checked whenever the frame becomes active.

namespace kalvane {

class Main;
class Child;

class DiskChanges {
  public:
    explicit DiskChanges(Main& main) : main_(main) {}

    // An unchanged document whose file changed reloads silently; a changed one asks once per
    // change whether to reload; a document whose file was deleted, or replaced by a symbolic
    // link, becomes changed.
    void check_all();

  private:
    // Reads the file again as one undo step; false when it cannot be read now.
    bool reload(Child& c);

    Main& main_;
    bool checking_ = false;
};

}  // namespace kalvane
