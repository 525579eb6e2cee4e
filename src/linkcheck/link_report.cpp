/*
 * Keeps link check entries as rows of a sortable table and writes them out as tab-separated text.
 * A model takes from each batch just the entries of its own part, so the same batch can go to a
 * problems model and an external one without overlap. New rows are appended first, and order_rows
 * then brings the whole list into the order last set by sort. Each row carries an arrival number
 * that settles ties and lets selected rows be found again after a reordering.
 */
#include "linkcheck/link_report.h"

#include <algorithm>

namespace kalvane::links {

namespace {

int compare_numbers(int a, int b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// Letter case decides only between texts that are otherwise equal, so the result is 0 for
// identical texts alone. "index.html" and "Index.html" tie on the first comparison, and the second
// puts "Index.html" first.
int compare_texts(const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded : a.compare(b);
}

// The last resort of every column's order: page, then line, then column.
int compare_place(const LinkEntry& a, const LinkEntry& b) {
    int c = compare_texts(a.page, b.page);
    if (c == 0) {
        c = compare_numbers(a.line, b.line);
    }
    return c != 0 ? c : compare_numbers(a.column, b.column);
}

// A field of tab-separated text holds no tab or line break.
QString field(QString s) {
    for (QChar& c : s) {
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return s;
}

QString cell(const LinkEntry& e, int column) {
    switch (column) {
        case kPageColumn:
            return e.page;
        case kLineColumn:
            // A line or column of 0 or less means no place is known, and the cell stays empty
            // instead of showing a 0.
            return e.line > 0 ? QString::number(e.line) : QString();
        case kColumnColumn:
            return e.column > 0 ? QString::number(e.column) : QString();
        case kLinkColumn:
            return e.link;
        case kProblemColumn:
            return e.problem;
        default:
            return QString();
    }
}

}  // namespace

int compare_entries(const LinkEntry& a, const LinkEntry& b, int column) {
    int c = 0;
    switch (column) {
        case kLineColumn:
            c = compare_numbers(a.line, b.line);
            // Entries on the same line go by column before the page is looked at, which
            // compare_place does only afterwards.
            if (c == 0) {
                c = compare_numbers(a.column, b.column);
            }
            break;
        case kColumnColumn:
            c = compare_numbers(a.column, b.column);
            break;
        case kLinkColumn:
            c = compare_texts(a.link, b.link);
            break;
        case kProblemColumn:
            c = compare_texts(a.problem, b.problem);
            break;
        // The page column has no case of its own: c stays 0 and compare_place, which starts with
        // the page, gives the whole order. An unknown column sorts the same way.
        default:
            break;
    }
    return c != 0 ? c : compare_place(a, b);
}

LinkReportModel::LinkReportModel(Part part, QObject* parent)
    : QAbstractTableModel(parent), part_(part) {}

// The sort column and direction survive, so the next batch comes in under the same order. arrived_
// must go back to 0 together with the rows, because order_rows uses arrival numbers as indexes
// into a table of arrived_ elements.
void LinkReportModel::clear() {
    beginResetModel();
    entries_.clear();
    arrived_ = 0;
    endResetModel();
}

void LinkReportModel::add(const std::vector<LinkEntry>& batch) {
    std::vector<Row> mine;
    for (const LinkEntry& e : batch) {
        if (e.external == (part_ == Part::External)) {
            mine.push_back(Row{e, arrived_++});
        }
    }
    // beginInsertRows needs a range that is not empty; a batch with nothing for this part must not
    // reach it.
    if (mine.empty()) {
        return;
    }
    const int first = int(entries_.size());
    // The last row is inclusive: 3 new rows after 10 old ones are announced as 10 to 12.
    beginInsertRows({}, first, first + int(mine.size()) - 1);
    entries_.insert(entries_.end(), std::make_move_iterator(mine.begin()),
                    std::make_move_iterator(mine.end()));
    endInsertRows();
    // Views have been told of the rows at the end by now, so moving them into place is a separate
    // layout change.
    order_rows();
}

int LinkReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(entries_.size());
}

int LinkReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant LinkReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(entries_.size())) {
        return {};
    }
    const LinkEntry& e = entries_[std::size_t(index.row())].entry;
    if (role == Qt::DisplayRole) {
        return cell(e, index.column());
    }
    if (role == Qt::ToolTipRole && index.column() == kPageColumn) {
        return e.page_path;
    }
    return {};
}

QVariant LinkReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case kPageColumn:
            return QStringLiteral("Page");
        case kLineColumn:
            return QStringLiteral("Line");
        case kColumnColumn:
            return QStringLiteral("Column");
        case kLinkColumn:
            return QStringLiteral("Link");
        case kProblemColumn:
            return part_ == Part::External ? QStringLiteral("Scheme") : QStringLiteral("Problem");
        default:
            return {};
    }
}

void LinkReportModel::sort(int column, Qt::SortOrder order) {
    column_ = column;
    order_ = order;
    order_rows();
}

// Sorts the rows and moves the persistent indexes along, so that a view's selection and current
// row stay on the same entries. Arrival numbers are unique, which makes the order total: std::sort
// gives one definite result although it is not stable.
void LinkReportModel::order_rows() {
    const int column = column_;
    const bool descending = order_ == Qt::DescendingOrder;
    const auto before = [column, descending](const Row& a, const Row& b) {
        const int c = compare_entries(a.entry, b.entry, column);
        if (c != 0) {
            // Descending turns round the whole comparison, including the fallback on page and
            // place. Only the arrival order below is left as it is.
            return descending ? c > 0 : c < 0;
        }
        return a.arrival < b.arrival;
    };
    // Rows already in order cause no layout change, which spares the views the work.
    if (std::is_sorted(entries_.begin(), entries_.end(), before)) {
        return;
    }
    // This has to come before the persistent indexes are read, since views may create some in
    // answer to the signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> arrival_at_old(entries_.size());
    for (int i = 0; i < int(entries_.size()); ++i) {
        arrival_at_old[std::size_t(i)] = entries_[std::size_t(i)].arrival;
    }
    std::sort(entries_.begin(), entries_.end(), before);
    // Example: row 0 holds arrival 0 and row 1 arrival 1, and sorting swaps them. An index on old
    // row 0 leads to arrival 0, whose new row is 1, so the index moves to row 1.
    std::vector<int> new_row_of_arrival(std::size_t(arrived_), -1);
    for (int i = 0; i < int(entries_.size()); ++i) {
        new_row_of_arrival[std::size_t(entries_[std::size_t(i)].arrival)] = i;
    }
    QModelIndexList to;
    to.reserve(persistent.size());
    for (const QModelIndex& p : persistent) {
        const int arrival = arrival_at_old[std::size_t(p.row())];
        to.append(index(new_row_of_arrival[std::size_t(arrival)], p.column()));
    }
    changePersistentIndexList(persistent, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString LinkReportModel::text() const {
    QStringList lines;
    QStringList head;
    for (int c = 0; c < 5; ++c) {
        head << headerData(c, Qt::Horizontal).toString();
    }
    lines << head.join(u'\t');
    for (const Row& r : entries_) {
        QStringList cells;
        for (int c = 0; c < 5; ++c) {
            // Without field, a tab or line break inside a value would split the row into extra
            // cells or lines.
            cells << field(cell(r.entry, c));
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

QString report_text(const LinkReportModel& problems, const LinkReportModel& external) {
    // The problems' text already ends in a line break, so the leading "\n" here makes the blank
    // line. The number counts entries, not the header line.
    return problems.text() + QStringLiteral("\nExternal links: %1\n").arg(external.rowCount()) +
           external.text();
}

}  // namespace kalvane::links
