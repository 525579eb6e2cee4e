/*
 * Checks the current document in a helper process and lists the outcome in a dock window. run()
 * makes a Job and returns at once; the helper's callback later hands the outcome to show_outcome,
 * which fills the list with findings or with one line of text. job_ marks the check whose outcome
 * still counts, so replacing or clearing it makes an older outcome void. checked_ is the document
 * the entries belong to, and activating an entry moves that document's caret.
 */
#include "tools/page_check_window.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QMainWindow>
#include <QPoint>
#include <QTimer>
#include <QTreeWidget>
#include <utility>

#include "documents/child.h"
#include "editor/editor_buffer.h"
#include "platform/desktop.h"
#include "tools/page_check_helper.h"
#include "tools/page_check_host.h"

namespace kalvane {

namespace {

// The line and column of an entry's place, as x the column and y the line.
constexpr int kPlaceRole = Qt::UserRole;

// Compares instead of subtracting, which could overflow for ints far apart.
int compare_numbers(int a, int b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// An entry of the list, which sorts by its finding and keeps the checker's order for ties.
class FindingItem : public QTreeWidgetItem {
  public:
    FindingItem(const PageFinding& f, int index)
        : QTreeWidgetItem(QTreeWidgetItem::UserType), finding_(f), index_(index) {
        setText(kLineColumn, f.line > 0 ? QString::number(f.line) : QString());
        setText(kColumnColumn, f.column > 0 ? QString::number(f.column) : QString());
        setText(kSeverityColumn, f.severity);
        setText(kMessageColumn, f.message);
        if (f.line > 0) {
            setData(kLineColumn, kPlaceRole, QPoint(std::max(1, f.column), f.line));
        }
    }

    bool operator<(const QTreeWidgetItem& other) const override {
        QTreeWidget* list = treeWidget();
        // The cast below is valid only for another FindingItem, so plain rows such as those of
        // show_text are turned away first. Without a list there is no sort column to ask for.
        if (other.type() != type() || list == nullptr) {
            return QTreeWidgetItem::operator<(other);
        }
        const auto& o = static_cast<const FindingItem&>(other);
        const int order = compare_findings(finding_, o.finding_, list->sortColumn());
        if (order != 0) {
            return order < 0;
        }
        // A descending sort asks whether the other entry comes first: ties answer so that they
        // still show in the checker's order.
        return list->header()->sortIndicatorOrder() == Qt::DescendingOrder ? index_ > o.index_
                                                                           : index_ < o.index_;
    }

  private:
    // A copy, so sorting compares the numbers themselves, not the cell texts, where "10" would
    // come before "9".
    PageFinding finding_;
    int index_;
};

}  // namespace

int compare_findings(const PageFinding& a, const PageFinding& b, int column) {
    switch (column) {
        case kLineColumn: {
            const int by_line = compare_numbers(a.line, b.line);
            return by_line != 0 ? by_line : compare_numbers(a.column, b.column);
        }
        case kColumnColumn:
            return compare_numbers(a.column, b.column);
        case kSeverityColumn:
            return a.severity.compare(b.severity, Qt::CaseInsensitive);
        case kMessageColumn:
            return a.message.compare(b.message, Qt::CaseInsensitive);
        default:
            // For any other column everything ties, which leaves the entries in the checker's
            // order.
            return 0;
    }
}

QTreeWidget* make_findings_list(QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("PageCheckList"));
    list->setAccessibleName(QStringLiteral("Page Check"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    // The labels must stay in the order of PageCheckColumn, whose values index the cells.
    list->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Column"),
                           QStringLiteral("Severity"), QStringLiteral("Message")});
    list->header()->setStretchLastSection(true);
    list->setSortingEnabled(true);
    list->sortByColumn(kLineColumn, Qt::AscendingOrder);
    return list;
}

void fill_findings_list(QTreeWidget* list, const std::vector<PageFinding>& findings) {
    list->clear();
    QList<QTreeWidgetItem*> items;
    for (const PageFinding& f : findings) {
        // The count of items so far is the finding's position in the vector, 0 for the first; it
        // later decides ties.
        items.append(new FindingItem(f, int(items.size())));
    }
    list->addTopLevelItems(items);
    // Column and direction are read back from the list, so a new check keeps the order the user
    // last chose.
    list->sortItems(list->sortColumn(), list->header()->sortIndicatorOrder());
}

// One check while its helper runs; dropping it ends the helper.
struct PageCheck::Job {
    QPointer<Child> document;
    std::unique_ptr<HelperRun> run;
    // Set once the outcome has arrived. The job outlives that moment until the timer in run()
    // drops it, so job_ alone can't tell whether a check is under way.
    bool reported = false;
};

// The dock is a child of the frame and the list sits in the dock, so Qt's parents delete them and
// the destructor does not.
PageCheck::PageCheck(PageCheckHost& host) : host_(host) {
    QMainWindow* frame = host_.page_check_frame();
    dock_ = new QDockWidget(QStringLiteral("Page Check"), frame);
    dock_->setObjectName(QStringLiteral("PageCheck"));
    dock_->setAccessibleName(QStringLiteral("Page Check"));
    dock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    list_ = make_findings_list(dock_);
    dock_->setWidget(list_);
    frame->addDockWidget(Qt::BottomDockWidgetArea, dock_);
    dock_->hide();
    connect(list_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { activated(item); });
}

// A check still running is ended with its job.
PageCheck::~PageCheck() = default;

void PageCheck::run() {
    Child* c = host_.page_check_document();
    if (c == nullptr) {
        return;
    }
    auto job = std::make_shared<Job>();
    job->document = c;
    job_ = job;  // a check still running for an earlier text ends here
    checked_ = c;
    show_text(QStringLiteral("Checking ..."));
    dock_->show();
    dock_->raise();
    // Held weakly, because a callback owning its own job could keep the job alive, and dropping
    // job_ would then no longer end the helper.
    const std::weak_ptr<Job> weak = job;
    job->run = host_.page_check_desktop().start_helper(
        page_check_helper_arguments(c->file_format.encoding),
        page_check_request(c->editor().Text()), [this, weak](const HelperOutcome& outcome) {
            // A later check, or the document's close, made this one's outcome void.
            const std::shared_ptr<Job> done = weak.lock();
            if (!done || job_ != done || !done->document) {
                return;
            }
            // Set before show_outcome, which emits finished(): a slot that asks checking() there
            // must get false.
            done->reported = true;
            show_outcome(outcome);
            // The run is not ended from within its own report.
            QTimer::singleShot(0, this, [this, done] {
                // A new check may have started before the timer fires, and its job must stay.
                if (job_ == done) {
                    job_.reset();
                }
            });
        });
}

void PageCheck::show_outcome(const HelperOutcome& outcome) {
    const PageCheckAnswer answer = parse_page_check_answer(outcome.output);
    // The failures are tested before the findings are used. Output without its last line counts as
    // a stopped checker, so a partial list is never shown as a full one.
    if (!outcome.started) {
        show_text(checker_not_started_text(outcome.error));
    } else if (outcome.crashed || outcome.exit_code != 0 || !answer.complete) {
        show_text(QString::fromLatin1(kCheckerStopped));
    } else if (answer.too_deep >= 0) {
        show_text(too_deep_text(answer.too_deep));
    } else {
        show_findings(answer.findings);
    }
    // Emitted after the list is filled, on each of the four paths, so a slot can read the result
    // from it.
    emit finished();
}

void PageCheck::show_text(const QString& text) {
    list_->clear();
    auto* item = new QTreeWidgetItem(list_);
    // This row stores no place, so activating it does nothing.
    item->setText(kMessageColumn, text);
}

void PageCheck::show_findings(const std::vector<PageFinding>& findings) {
    fill_findings_list(list_, findings);
    if (findings.empty()) {
        show_text(QString::fromLatin1(kNoFindings));
    }
    // The message column is left out because, as the last section, it stretches over the remaining
    // width.
    list_->resizeColumnToContents(kLineColumn);
    list_->resizeColumnToContents(kColumnColumn);
    list_->resizeColumnToContents(kSeverityColumn);
}

bool PageCheck::checking() const {
    return job_ && !job_->reported;
}

bool PageCheck::activate(int row) {
    // row counts the rows as sorted now, not the checker's order; a row out of range gives
    // nullptr.
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (item == nullptr || !item->data(kLineColumn, kPlaceRole).isValid() || !checked_) {
        return false;
    }
    activated(item);
    return true;
}

void PageCheck::activated(QTreeWidgetItem* item) {
    const QVariant place = item ? item->data(kLineColumn, kPlaceRole) : QVariant();
    if (!place.isValid() || !checked_) {
        return;
    }
    // The line and column shown, in the text as it is now.
    Child* c = checked_;
    const QPoint p = place.toPoint();
    c->editor().setSelStart(offset_of(c->editor().Text(), p.y(), p.x()));
    host_.page_check_focus(c);
}

// Closing some other document leaves the list and a running check alone. For the checked one,
// clearing job_ also voids an outcome still to come, so finished() is not emitted for it.
void PageCheck::document_closed(Child* c) {
    if (c != checked_) {
        return;
    }
    checked_ = nullptr;
    job_.reset();
    list_->clear();
}

}  // namespace kalvane
