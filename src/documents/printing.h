#pragma once
// Printing the current document and choosing the default editor font.

namespace kalvane {

class DocumentHost;

class Printing {
  public:
    explicit Printing(DocumentHost& host) : host_(host) {}
    void do_print();
    void choose_font();

  private:
    DocumentHost& host_;
};

}  // namespace kalvane
