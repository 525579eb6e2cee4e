#pragma once
// A floating palette: a small window above the frame and its documents holding one strip of
// tabs that act as buttons. It never takes the keyboard focus, so typing stays in the page.

#include <QString>
#include <QTabBar>
#include <QWidget>

namespace kalvane {

// A strip of tabs, each with a caption, a tag string and a tool tip. Releasing the left button
// inside the strip, or pressing Enter, runs the selected tab; the arrow keys only select.
class TabStrip : public QTabBar {
    Q_OBJECT
  public:
    explicit TabStrip(QWidget* parent = nullptr);

    void add_tab(const QString& caption, const QString& tag, const QString& tooltip);
    void clear_tabs();
    QString tab_tag(int index) const;
    // Widths of all tabs added up, in pixels.
    int tabs_width() const;

  signals:
    void triggered(int index);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void run_current();
};

class PaletteWindow : public QWidget {
    Q_OBJECT
  public:
    // number: the palette number 0 .. 7; the fixed palettes get their tabs here.
    PaletteWindow(int number, QWidget* parent = nullptr);

    int number() const { return number_; }
    int help_topic() const;
    TabStrip* strip() const { return strip_; }
    bool resizable() const;

    // Where the palette goes when it is loaded, as a palette number.
    int relpos;

  signals:
    // The window system made the palette the active window.
    void activated();
    // The user closed the palette.
    void closed();

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    int number_;
    TabStrip* strip_;
};

// The window tag every palette carries.
inline constexpr const char* kFloatbarTag = "floatbar";

}  // namespace kalvane
