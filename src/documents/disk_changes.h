#pragma once
// Files changed by other programs: checked whenever the frame becomes active.

namespace kalvane {

class DocumentHost;
class Editing;
class Child;

class DiskChanges {
  public:
    DiskChanges(DocumentHost& host, Editing& editing) : host_(host), editing_(editing) {}

    // An unchanged document whose file changed reloads silently; a changed one asks once per
    // change whether to reload; a document whose file was deleted, or replaced by a symbolic
    // link, becomes changed.
    void check_all();

  private:
    // Reads the file again as one undo step; false when it cannot be read now.
    bool reload(Child& c);

    DocumentHost& host_;
    Editing& editing_;
    bool checking_ = false;
};

}  // namespace kalvane
