#pragma once
// Printing the current document and choosing the default editor font.

namespace kalvane {

class Main;

class Printing {
  public:
    explicit Printing(Main& main) : main_(main) {}
    void do_print();
    void choose_font();

  private:
    Main& main_;
};

}  // namespace kalvane
