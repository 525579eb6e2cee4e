#pragma once
// Tells, without laying it out, that a paragraph certainly takes one displayed line: the sum of
// its characters' advances, each taken on its own with generous room for kerning, rounding and
// overhang, fits the line width. Laying out a paragraph (shaping and line breaking) costs a
// few microseconds, which on a page of half a million paragraphs adds up to seconds; this
// check is a table look-up per character. It answers "not sure" for anything it cannot bound:
// characters outside the simple left-to-right scripts, line separators, embedded objects, and
// formats that space letters or words.

#include <QFont>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class QPaintDevice;
class QTextBlock;

namespace kalvane {

class OneLineCheck {
  public:
    OneLineCheck();
    ~OneLineCheck();
    OneLineCheck(const OneLineCheck&) = delete;
    OneLineCheck& operator=(const OneLineCheck&) = delete;

    // The width a line may take (0 or less: no limit), the distance of a tab stop, and the
    // device whose resolution the layout measures with. Forgets the measures taken for
    // another device.
    void set_line(qreal width, qreal tab_stop, QPaintDevice* device);

    // Whether block, whose characters are text, certainly fits on one line.
    bool fits(const QTextBlock& block, QStringView text);

  private:
    struct Measures;
    Measures* measures_for(const QFont& font);

    qreal width_ = 0;
    qreal tab_stop_ = 80;
    QPaintDevice* device_ = nullptr;
    std::vector<std::pair<QFont, std::unique_ptr<Measures>>> fonts_;
};

}  // namespace kalvane
