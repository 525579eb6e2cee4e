#pragma once
// "Check Page": checks the active document's current text off the window thread and lists the
// errors and warnings in a window docked under the documents. Activating an entry puts the
// caret at its place in the document.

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

class Child;
class PageCheckHost;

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
    QPointer<Child> checked_;
    std::shared_ptr<Job> job_;
    std::vector<QPointer<QThread>> threads_;
};

}  // namespace kalvane
