#pragma once
// "Check Page": checks the active document's current text off the window thread and lists the
// errors and warnings in a window docked under the documents. Activating an entry puts the
// caret at its place in the document. The list sorts by any of its columns (a click on the
// column's header), by line at first.

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "tools/page_check.h"

class QDockWidget;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalvane {

class Document;
class PageCheckHost;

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
    void document_closed(Document* c);

    QDockWidget* window() const { return dock_; }
    QTreeWidget* list() const { return list_; }
    // A check is under way.
    bool checking() const { return job_ != nullptr; }
    // Moves the caret to the place of entry row of the list; false when it has none.
    bool activate(int row);

  signals:
    // The list shows the findings of a finished check.
    void finished();

  private:
    struct Job;
    void show_findings(const std::shared_ptr<Job>& job);
    void show_text(const QString& text);
    void activated(QTreeWidgetItem* item);

    PageCheckHost& host_;
    QDockWidget* dock_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPointer<Document> checked_;
    std::shared_ptr<Job> job_;
    std::vector<QPointer<QThread>> threads_;
};

}  // namespace kalvane
