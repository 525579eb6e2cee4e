#include "tools/page_check_window.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QMainWindow>
#include <QPoint>
#include <QThread>
#include <QTreeWidget>
#include <utility>

#include "documents/document.h"
#include "editor/editor_buffer.h"
#include "tools/page_check_host.h"

namespace kalvane {

namespace {

// The line and column of an entry's place, as x the column and y the line.
constexpr int kPlaceRole = Qt::UserRole;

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
            return 0;
    }
}

QTreeWidget* make_findings_list(QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("PageCheckList"));
    list->setAccessibleName(QStringLiteral("Page Check"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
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
        items.append(new FindingItem(f, int(items.size())));
    }
    list->addTopLevelItems(items);
    list->sortItems(list->sortColumn(), list->header()->sortIndicatorOrder());
}

// One check: what it was given, and what it found, written by the worker thread and read by
// the window thread only after the thread finished.
struct PageCheck::Job {
    QPointer<Document> document;
    QString text;
    Encoding encoding = Encoding::Utf8;
    std::vector<PageFinding> findings;
};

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

PageCheck::~PageCheck() {
    // A check cannot be interrupted; the program waits for it rather than leave it running.
    for (const QPointer<QThread>& t : threads_) {
        if (t) {
            t->wait();
        }
    }
}

void PageCheck::run() {
    Document* c = host_.page_check_document();
    if (c == nullptr) {
        return;
    }
    auto job = std::make_shared<Job>();
    job->document = c;
    job->text = c->editor().Text();
    job->encoding = c->file_format().encoding;
    job_ = job;
    checked_ = c;
    show_text(QStringLiteral("Checking ..."));
    dock_->show();
    dock_->raise();

    QThread* thread =
        QThread::create([job] { job->findings = check_page(job->text, job->encoding); });
    thread->setObjectName(QStringLiteral("PageCheckThread"));
    thread->setParent(this);
    connect(thread, &QThread::finished, this, [this, thread, job] {
        thread->deleteLater();
        std::erase_if(threads_, [thread](const QPointer<QThread>& t) { return !t || t == thread; });
        // A later check, or the document's close, made this one's findings void.
        if (job_ == job) {
            job_.reset();
            show_findings(job);
        }
    });
    threads_.emplace_back(thread);
    thread->start(QThread::LowPriority);
}

void PageCheck::show_text(const QString& text) {
    list_->clear();
    auto* item = new QTreeWidgetItem(list_);
    item->setText(kMessageColumn, text);
}

void PageCheck::show_findings(const std::shared_ptr<Job>& job) {
    if (!job->document) {
        return;
    }
    fill_findings_list(list_, job->findings);
    if (job->findings.empty()) {
        show_text(QString::fromLatin1(kNoFindings));
    }
    list_->resizeColumnToContents(kLineColumn);
    list_->resizeColumnToContents(kColumnColumn);
    list_->resizeColumnToContents(kSeverityColumn);
    emit finished();
}

bool PageCheck::activate(int row) {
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
    Document* c = checked_;
    const QPoint p = place.toPoint();
    c->editor().setSelStart(offset_of(c->editor().Text(), p.y(), p.x()));
    host_.page_check_focus(c);
}

void PageCheck::document_closed(Document* c) {
    if (c != checked_) {
        return;
    }
    checked_ = nullptr;
    job_.reset();
    list_->clear();
}

}  // namespace kalvane
