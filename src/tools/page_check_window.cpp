/*
 * Checks pages on worker threads and lists the findings in a docked window. run copies the
 * document's text into a Job, the worker fills in the Job's findings, and the finished handler
 * shows them if that Job is still the one in job_. Another run replaces job_ and closing the
 * document clears it, which voids the earlier result without stopping its thread. checked_ is the
 * document the entries belong to, and activating an entry turns its stored line and column into a
 * caret position there.
 */
#include "tools/page_check_window.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QMainWindow>
#include <QPoint>
#include <QThread>
#include <QTreeWidget>
#include <utility>

#include "documents/child.h"
#include "editor/editor_buffer.h"
#include "tools/page_check_host.h"

namespace kalvane {

namespace {

// The line and column of an entry's place, as x the column and y the line.
constexpr int kPlaceRole = Qt::UserRole;

}  // namespace

// One check: what it was given, and what it found, written by the worker thread and read by
// the window thread only after the thread finished.
struct PageCheck::Job {
    // Becomes null by itself when the document is destroyed, which show_findings tests for.
    QPointer<Child> document;
    // The worker reads this text and not the editor, so the user can go on typing during a check.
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
    list_ = new QTreeWidget(dock_);
    list_->setObjectName(QStringLiteral("PageCheckList"));
    list_->setAccessibleName(QStringLiteral("Page Check"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Column"),
                            QStringLiteral("Severity"), QStringLiteral("Message")});
    list_->header()->setStretchLastSection(true);
    dock_->setWidget(list_);
    frame->addDockWidget(Qt::BottomDockWidgetArea, dock_);
    dock_->hide();
    connect(list_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { activated(item); });
}

PageCheck::~PageCheck() {
    // A check cannot be interrupted; the program waits for it rather than leave it running.
    for (const QPointer<QThread>& t : threads_) {
        // The threads are children of this object, and Qt ends the program when a running QThread
        // is destroyed, so the wait must come before the base class deletes them. A null entry is
        // a thread already deleted.
        if (t) {
            t->wait();
        }
    }
}

void PageCheck::run() {
    Child* c = host_.page_check_document();
    if (c == nullptr) {
        return;
    }
    auto job = std::make_shared<Job>();
    job->document = c;
    job->text = c->editor().Text();
    job->encoding = c->file_format.encoding;
    // From here on an earlier check's Job differs from job_, so its handler drops the result.
    job_ = job;
    checked_ = c;
    show_text(QStringLiteral("Checking ..."));
    dock_->show();
    dock_->raise();

    // The lambda shares ownership of the Job, which therefore outlives a reset of job_ while the
    // worker still writes to it.
    QThread* thread =
        QThread::create([job] { job->findings = check_page(job->text, job->encoding); });
    thread->setObjectName(QStringLiteral("PageCheckThread"));
    thread->setParent(this);
    // With this as the context the handler runs in the window thread, after the worker's last
    // write, so the findings need no lock.
    connect(thread, &QThread::finished, this, [this, thread, job] {
        thread->deleteLater();
        std::erase_if(threads_, [thread](const QPointer<QThread>& t) { return !t || t == thread; });
        // A later check, or the document's close, made this one's findings void.
        if (job_ == job) {
            // Cleared first, so that checking() is already false for whoever receives the finished
            // signal.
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
    // The text goes in the Message column and the entry gets no place, so activating it does
    // nothing.
    item->setText(3, text);
}

void PageCheck::show_findings(const std::shared_ptr<Job>& job) {
    if (!job->document) {
        return;
    }
    list_->clear();
    if (job->findings.empty()) {
        show_text(QString::fromLatin1(kNoFindings));
    }
    // Entries are built without a parent and added in one call, which spares the view an update
    // for each.
    QList<QTreeWidgetItem*> items;
    for (const PageFinding& f : job->findings) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, f.line > 0 ? QString::number(f.line) : QString());
        item->setText(1, f.column > 0 ? QString::number(f.column) : QString());
        item->setText(2, f.severity);
        item->setText(3, f.message);
        if (f.line > 0) {
            item->setData(0, kPlaceRole, QPoint(std::max(1, f.column), f.line));
        }
        items.append(item);
    }
    list_->addTopLevelItems(items);
    list_->resizeColumnToContents(0);
    list_->resizeColumnToContents(1);
    list_->resizeColumnToContents(2);
    emit finished();
}

bool PageCheck::activate(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    // Repeats the tests of activated, which returns nothing, so that the caller learns whether the
    // caret moved.
    if (item == nullptr || !item->data(0, kPlaceRole).isValid() || !checked_) {
        return false;
    }
    activated(item);
    return true;
}

void PageCheck::activated(QTreeWidgetItem* item) {
    const QVariant place = item ? item->data(0, kPlaceRole) : QVariant();
    if (!place.isValid() || !checked_) {
        return;
    }
    // The line and column shown, in the text as it is now.
    Child* c = checked_;
    const QPoint p = place.toPoint();
    // The text may have been edited since the check; offset_of clamps a place that no longer
    // exists to the line or the text.
    c->editor().setSelStart(offset_of(c->editor().Text(), p.y(), p.x()));
    host_.page_check_focus(c);
}

void PageCheck::document_closed(Child* c) {
    // Closing some other document leaves the list and a running check alone.
    if (c != checked_) {
        return;
    }
    checked_ = nullptr;
    job_.reset();
    list_->clear();
}

}  // namespace kalvane
