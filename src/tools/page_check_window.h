#pragma once
// "Check Page": checks the active document's current text in a helper process (see
// page_check_helper.h) and lists the errors and warnings in a window docked under the
// documents. Activating an entry puts the caret at its place in the document. The list sorts
// by any of its columns (a click on the column's header), by line at first.

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "tools/page_check.h"

class QDockWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalvane {

class Child;
class PageCheckHost;
struct HelperOutcome;

// The columns of the list.
enum PageCheckColumn : int { kLineColumn, kColumnColumn, kSeverityColumn, kMessageColumn };

// How the list sorted by column orders two findings: below 0 a first, above 0 b first, 0 a tie
// (the list keeps ties in the order the checker found them, either way round). By line, the
// column decides within a line, and findings without a place come first; texts compare
// without regard to letter case.
int compare_findings(const PageFinding& a, const PageFinding& b, int column);

// The list, sorted by line; and filling it with findings, in its present order, each entry
// with a place holding it for PageCheck::activate.
QTreeWidget* make_findings_list(QWidget* parent);
void fill_findings_list(QTreeWidget* list, const std::vector<PageFinding>& findings);

class PageCheck : public QObject {
    Q_OBJECT
  public:
    explicit PageCheck(PageCheckHost& host);
    ~PageCheck() override;

    // The menu command: checks the current document and shows the list when done.
    void run();
    // A document window unloads: its entries go.
    void document_closed(Child* c);

    QDockWidget* window() const { return dock_; }
    QTreeWidget* list() const { return list_; }
    // A check is under way.
    bool checking() const;
    // Moves the caret to the place of entry row of the list; false when it has none.
    bool activate(int row);

  signals:
    // The list shows what a finished check found, or why it found nothing.
    void finished();

  private:
    struct Job;
    void show_outcome(const HelperOutcome& outcome);
    void show_findings(const std::vector<PageFinding>& findings);
    void show_text(const QString& text);
    void activated(QTreeWidgetItem* item);

    PageCheckHost& host_;
    QDockWidget* dock_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPointer<Child> checked_;
    std::shared_ptr<Job> job_;
};

}  // namespace kalvane
