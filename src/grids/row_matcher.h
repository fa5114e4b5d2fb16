#pragma once
// Which rows a filter keeps: rows whose shown cells contain a text (whole
// characters, Latin case ignored) and whose date lies in a range. The cells
// are read once into one folded text a row; a keystroke only scans those.
#include <QString>

#include <vector>

namespace grids {

struct RowCriteria {
    QString text;      // empty: any text
    QString fromDate;  // "YYYY", "YYYY/MM" or "YYYY/MM/DD"; empty: no lower bound
    QString toDate;    // the same; a prefix takes in the whole year or month
    bool isEmpty() const { return text.isEmpty() && fromDate.isEmpty() && toDate.isEmpty(); }
};

// A typed date bound as the date strings of the tables write it: "2008-3-5"
// gives "2008/03/05", "2008/3" gives "2008/03"; an empty text for anything
// that is no date (the bound then does not apply).
// "20260601", "2026/6/1", "2026-06-01", "2026/06" (a month) and the
// Republic-of-China "115/06/01" are understood.
QString dateBound(const QString& typed);
// Whether the box's text is empty or a date dateBound understands; anything
// else turns the box red and bounds nothing.
bool isDateBoundValid(const QString& typed);

// What the filter's text box holds as the text to look for.
QString searchText(const QString& typed);

class RowMatcher {
public:
    // One entry per row: the row's shown cells, and its date ("YYYY/MM/DD...",
    // empty when the row has none; ignored when the grid has no date column).
    void addRow(const QStringList& cells, const QString& date);
    void clear();
    int rowCount() const { return int(texts_.size()); }
    // Per row: kept (1) or not (0). A row without a date is outside every range.
    std::vector<char> matches(const RowCriteria& criteria) const;

private:
    std::vector<QString> texts_;  // the cells, case-folded, a unit separator between them
    std::vector<QString> dates_;
};

}  // namespace grids
