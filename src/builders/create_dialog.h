#pragma once
// The new-document dialog: a title, a background graphic and the five page colours make the
// skeleton of a whole page around the selection.

#include <array>
#include <cstdint>

#include "builders/dialog_parts.h"

class QLineEdit;

namespace kalvane {

class BuilderHost;
class Builders;

class Create_Dialog : public BuilderDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 117;

    Create_Dialog(BuilderHost& host, Builders& builders, QWidget* parent = nullptr);

    // Loading: renew, then the palettes make way.
    void load();
    // The five colour boxes and samples from the page colours.
    void renew();

    void on_ok();
    void on_set_defaults();
    void on_browse();
    // Select button i (0 background, 1 text, 2 link, 3 active link, 4 visited link).
    void on_select(int i);

  protected:
    void on_cancel() override;

  private:
    std::uint32_t* colour(int i) const;

    BuilderHost& host_;
    Builders& builders_;
    QLineEdit* title_;
    QLineEdit* graphic_;
    std::array<QLineEdit*, 5> colours_;
    std::array<QLineEdit*, 5> samples_;
};

}  // namespace kalvane
