#pragma once
// The recent-file list: nine names, newest first, of which at most eight are shown.

#include <QString>
#include <array>
#include <functional>

namespace kalvane {

class RecentFiles {
  public:
    static constexpr int kStored = 9;
    static constexpr int kShown = 8;
    using Names = std::array<QString, kStored>;
    // Tells whether two names denote the same file.
    using SameFile = std::function<bool(const QString&, const QString&)>;

    RecentFiles(Names& names, SameFile same) : names_(names), same_(std::move(same)) {}

    // Builds the shown entries from the stored list (start-up); the list stops at its first
    // empty name.
    void show_stored();
    // Enters n; a name already shown stays where it is.
    void process_recent(const QString& n);

    int recent_count() const { return recent_count_; }
    // Captions of the shown entries.
    QString shown(int i) const { return names_[i]; }

  private:
    Names& names_;
    SameFile same_;
    int recent_count_ = 0;
};

}  // namespace kalvane
