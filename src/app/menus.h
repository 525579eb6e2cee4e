#pragma once
// Builds the frame's menu bar and toolbar from tables of commands.

namespace kalvane {

class Main;

class MenuBuilder {
  public:
    explicit MenuBuilder(Main& main) : main_(main) {}
    void build();

  private:
    void build_menus();
    void build_toolbar();
    Main& main_;
};

}  // namespace kalvane
