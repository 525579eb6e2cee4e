#pragma once
// The link check's report: its problems and its external links, each a table model the docked
// list shows (page, line, column, link, problem), sortable by each column, and the report as
// tab-separated text for "Copy Report".

#include <QAbstractTableModel>
#include <vector>

#include "linkcheck/link_check.h"

namespace kalvane::links {

enum LinkReportColumn : int {
    kPageColumn,
    kLineColumn,
    kColumnColumn,
    kLinkColumn,
    kProblemColumn
};

// How the report sorted by column orders two entries: below 0 a first, above 0 b first, 0 a
// tie. Every column falls back on the page, then the line and column; texts compare without
// regard to letter case first.
int compare_entries(const LinkEntry& a, const LinkEntry& b, int column);

class LinkReportModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // The problems (and unreadable pages), or the external links.
    enum class Part { Problems, External };
    explicit LinkReportModel(Part part, QObject* parent = nullptr);

    Part part() const { return part_; }
    void clear();
    // Takes the entries of its part from a batch, keeping the present order.
    void add(const std::vector<LinkEntry>& batch);
    const LinkEntry& entry(int row) const { return entries_[std::size_t(row)].entry; }
    int sort_column() const { return column_; }
    Qt::SortOrder sort_order() const { return order_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Ties keep the order in which the check found them, either way round.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The header line and every row in the present order, tab-separated, lines ending "\n".
    QString text() const;

  private:
    struct Row {
        LinkEntry entry;
        int arrival = 0;
    };
    void order_rows();

    Part part_;
    std::vector<Row> entries_;
    int arrived_ = 0;
    int column_ = kPageColumn;
    Qt::SortOrder order_ = Qt::AscendingOrder;
};

// "Copy Report": the problems, a blank line, "External links: N" and the external links.
QString report_text(const LinkReportModel& problems, const LinkReportModel& external);

}  // namespace kalvane::links
