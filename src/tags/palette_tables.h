#pragma once
// What the palettes hold: for each palette number its window, captions, help topic and tabs,
// and the fixed numbers and plain geometry that place and size a palette window (all in
// twips).

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <span>

namespace kalvane {

inline constexpr int kPaletteCount = 8;
inline constexpr int kCustomPalette = 7;
inline constexpr int kResizablePalette = 6;

struct PaletteTab {
    const char* caption;
    const char* tag;  // a tag template or a "!" command
    const char* tooltip;
};

struct PaletteInfo {
    const char* window;         // object name of the palette window
    const char* caption;        // window caption
    const char* strip_caption;  // caption of its tab on the frame's bottom strip
    const char* strip_tooltip;
    int help_topic;                    // 0: none
    std::span<const PaletteTab> tabs;  // empty for the Custom palette, which is built at run time
};

// n in 0 .. kPaletteCount - 1.
const PaletteInfo& palette_info(int n);

// The first tab of the Custom palette, always present.
inline constexpr PaletteTab kCustomNewTab{"New", "!NewTabDef", "Add or Change Commands"};

// The entries of the Tags menu, in order, and the palette each opens. The seventh is captioned
// "&Custom" and opens the Custom palette; the Frames/JavaScript palette is reached through
// the bottom strip.
struct TagsMenuEntry {
    const char* caption;
    int palette;
};
inline constexpr TagsMenuEntry kTagsMenu[7] = {
    {"&Structure/Lists", 0},    {"St&yles", 1}, {"&Links/Graphics/Colors", 2},
    {"&Tables/Conversions", 3}, {"&Fonts", 4},  {"F&orms/Misc", 5},
    {"&Custom", kCustomPalette}};

// Placement at load: left = frame left + kPaletteLeft; top = frame top + frame height -
// kPaletteBottom - relpos * kPaletteStep.
inline constexpr int kPaletteLeft = 200;
inline constexpr int kPaletteBottom = 1500;
inline constexpr int kPaletteStep = 300;

// Sizing: the strip is as wide as its tabs (at most 4/5 of the screen) plus kStripExtra and
// kStripHeight high; the window is kPaletteMinWidth wide unless the tabs need
// kPaletteWideFrom or more.
inline constexpr int kStripExtra = 100;
inline constexpr int kStripHeight = 240;
inline constexpr int kPaletteMinWidth = 2300;
inline constexpr int kPaletteWideFrom = 2200;

// Where a palette loaded now goes: frame is the frame window's outer rectangle.
QPoint palette_place(const QRect& frame, int relpos);

struct PaletteSize {
    int strip_width;
    int strip_height;
    int window_width;
    int band_height;  // height of the window below its title bar
    bool operator==(const PaletteSize&) const = default;
};
// tabs_width: the widths of all tabs added up.
PaletteSize palette_size(int tabs_width, int screen_width);

// Whether (x, y) lies in f, edges included.
bool testxy(double x, double y, const QRectF& f);

}  // namespace kalvane
