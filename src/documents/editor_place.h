#pragma once
// The editor's rectangle inside its document window, in twips (Left, Top, Width, Height), as
// the window lays its editor out. The widget keeps whole pixels: a value reads back as it was
// set as long as the widget keeps the pixels it became, so that a value set and read again is
// the same number despite the rounding; a widget moved by other means reads in twips of its
// pixels.

namespace kalvane {

class EditorBuffer;

class EditorPlace {
  public:
    explicit EditorPlace(EditorBuffer& editor) : editor_(editor) {}

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void set(int left, int top, int width, int height);
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);

  private:
    // The value of side (0 left, 1 top, 2 width, 3 height), now px pixels.
    int reading(int side, int px) const;

    EditorBuffer& editor_;
    // The twips last set, read back while the widget keeps the matching pixels.
    int twips_[4] = {0, 0, 0, 0};
};

}  // namespace kalvane
