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

}  // namespace

// One check while its helper runs; dropping it ends the helper.
struct PageCheck::Job {
    QPointer<Child> document;
    std::unique_ptr<HelperRun> run;
    bool reported = false;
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
    const std::weak_ptr<Job> weak = job;
    job->run = host_.page_check_desktop().start_helper(
        page_check_helper_arguments(c->file_format.encoding),
        page_check_request(c->editor().Text()), [this, weak](const HelperOutcome& outcome) {
            // A later check, or the document's close, made this one's outcome void.
            const std::shared_ptr<Job> done = weak.lock();
            if (!done || job_ != done || !done->document) {
                return;
            }
            done->reported = true;
            show_outcome(outcome);
            // The run is not ended from within its own report.
            QTimer::singleShot(0, this, [this, done] {
                if (job_ == done) {
                    job_.reset();
                }
            });
        });
}

void PageCheck::show_outcome(const HelperOutcome& outcome) {
    const PageCheckAnswer answer = parse_page_check_answer(outcome.output);
    if (!outcome.started) {
        show_text(checker_not_started_text(outcome.error));
    } else if (outcome.crashed || outcome.exit_code != 0 || !answer.complete) {
        show_text(QString::fromLatin1(kCheckerStopped));
    } else if (answer.too_deep >= 0) {
        show_text(too_deep_text(answer.too_deep));
    } else {
        show_findings(answer.findings);
    }
    emit finished();
}

void PageCheck::show_text(const QString& text) {
    list_->clear();
    auto* item = new QTreeWidgetItem(list_);
    item->setText(3, text);
}

void PageCheck::show_findings(const std::vector<PageFinding>& findings) {
    list_->clear();
    if (findings.empty()) {
        show_text(QString::fromLatin1(kNoFindings));
    }
    QList<QTreeWidgetItem*> items;
    for (const PageFinding& f : findings) {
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
}

bool PageCheck::checking() const {
    return job_ && !job_->reported;
}

bool PageCheck::activate(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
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
    c->editor().setSelStart(offset_of(c->editor().Text(), p.y(), p.x()));
    host_.page_check_focus(c);
}

void PageCheck::document_closed(Child* c) {
    if (c != checked_) {
        return;
    }
    checked_ = nullptr;
    job_.reset();
    list_->clear();
}

}  // namespace kalvane
