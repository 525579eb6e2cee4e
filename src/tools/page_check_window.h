#pragma once
// "Check Page": checks the active document's current text in a helper process (see
// page_check_helper.h) and lists the errors and warnings in a window docked under the
// documents. Activating an entry puts the caret at its place in the document.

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
