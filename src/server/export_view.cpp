/*
 * Turns the page's filter and sort parameters into the list of table rows an export holds.
 * takeExportView splits the query into the view's parameters and the inquiry's own, shownRows
 * sorts row numbers and then drops those the filter rejects, and filterLine puts the same filter
 * into words for the heading. The table itself is never reordered: rows are passed on as indices
 * into it.
 */
#include "server/export_view.h"

#include "server/inquiry_answer.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace server {

namespace {

// These names are taken out of the query, so an inquiry option of the same name would never reach
// the inquiry. A name added here needs its own branch in takeExportView, where whatever is left
// over is read as the sort column.
const QStringList kViewNames = {"filter", "from", "to", "sort", "desc"};
constexpr int kDateSample = 50;  // rows read to tell a date column from others, as the grids do

// Checks the shape alone: "2008/01/15" and "2008/01/15 10:30" pass, "2008/1/5" and "2008/01/153"
// do not.
bool looksLikeDate(const QString& text) {
    static const QRegularExpression date(QStringLiteral(R"(^\d{4}/\d{2}/\d{2}(\s|$))"));
    return date.match(text).hasMatch();
}

int dateColumnOf(const ShownTable& t) {
    // Empty cells are skipped without being counted, and one other text rules the column out. A
    // column with nothing but empty cells is no date column.
    auto holdsDates = [&](int c) {
        int seen = 0;
        for (int r = 0; r < t.rows && seen < kDateSample; ++r) {
            const QString text = t.cell(r, c);
            if (text.isEmpty()) continue;
            if (!looksLikeDate(text)) return false;
            ++seen;
        }
        return seen > 0;
    };
    for (int c = 0; c < t.titles.size(); ++c)
        if (t.titles[c].contains(QStringLiteral("日期")) && holdsDates(c)) return c;
    for (int c = 0; c < t.titles.size(); ++c)
        if (holdsDates(c)) return c;
    return -1;
}

// A cell as a number when it is one ("1,234" too); NaN for an empty or other text.
double numberOf(const QString& text) {
    if (text.isEmpty()) return std::nan("");
    QString plain = text;
    plain.remove(QLatin1Char(','));
    plain = plain.trimmed();
    if (plain.isEmpty()) return 0;  // blanks alone count as nought, as the page's sort takes them
    bool ok = false;
    const double v = plain.toDouble(&ok);
    return ok ? v : std::nan("");
}

}  // namespace

// A date counts only when grids::dateBound makes something of it, so a filter of blanks and dates
// it gives nothing for leaves the table unfiltered.
bool ExportView::isFiltered() const {
    return !criteria.text.trimmed().isEmpty() || !grids::dateBound(criteria.fromDate).isEmpty() ||
           !grids::dateBound(criteria.toDate).isEmpty();
}

// Names and values are moved out of the query as it is read, so after an error the target must not
// be used any more; only a successful return gives it a whole query again.
TakenView takeExportView(RequestTarget& target) {
    TakenView taken;
    std::vector<std::pair<QString, QString>> rest;
    QStringList seen;
    for (auto& [name, value] : target.query) {
        if (!kViewNames.contains(name)) {
            rest.emplace_back(std::move(name), std::move(value));
            continue;
        }
        if (seen.contains(name)) {
            taken.error = QStringLiteral("選項重複：") + name;
            return taken;
        }
        seen << name;
        if (name == QLatin1String("filter")) taken.view.criteria.text = value;
        else if (name == QLatin1String("from")) taken.view.criteria.fromDate = value;
        else if (name == QLatin1String("to")) taken.view.criteria.toDate = value;
        else if (name == QLatin1String("desc")) taken.view.descending = value == QLatin1String("1");
        else {
            bool ok = false;
            const int column = value.toInt(&ok);
            // The table is not known yet, so this is only a rough range; shownRows ignores a
            // column the table lacks.
            if (!ok || column < 0 || column > 999) {
                taken.error = QStringLiteral("排序欄位不對：") + value;
                return taken;
            }
            taken.view.sortColumn = column;
        }
    }
    target.query = std::move(rest);
    return taken;
}

std::vector<int> shownRows(const ShownTable& t, const ExportView& view) {
    // A negative row count would turn into a huge size_t without the max.
    std::vector<int> order(size_t(std::max(0, t.rows)));
    for (int r = 0; r < t.rows; ++r) order[size_t(r)] = r;
    const int column = view.sortColumn;
    // A column the table lacks (a hand-made address) leaves the inquiry's order.
    if (column >= 0 && column < t.titles.size()) {
        const int sign = view.descending ? -1 : 1;
        if (t.types.value(column) == QLatin1String("number")) {
            std::vector<double> keys(order.size());
            for (int r = 0; r < t.rows; ++r) keys[size_t(r)] = numberOf(t.cell(r, column));
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const double x = keys[size_t(a)];
                const double y = keys[size_t(b)];
                const bool xe = std::isnan(x);
                const bool ye = std::isnan(y);
                // NaN stands for an empty or non-numeric cell and cannot be ordered with <, which
                // would break the sort's rules. Two of them are equal; one against a number comes
                // first going up (-1 * 1 < 0) and last going down (-1 * -1 is not below 0).
                if (xe || ye) return xe != ye && (xe ? -1 : 1) * sign < 0;
                return x != y && (x < y ? -1 : 1) * sign < 0;
            });
        } else {
            QStringList keys;
            keys.reserve(t.rows);
            for (int r = 0; r < t.rows; ++r) keys << t.cell(r, column);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const QString& x = keys[a];
                const QString& y = keys[b];
                return x != y && (x < y ? -1 : 1) * sign < 0;
            });
        }
    }
    if (!view.isFiltered()) return order;
    grids::RowMatcher matcher;
    const int dates = dateColumnOf(t);
    // Rows go to the matcher in table order, not sorted order, so keep is indexed by the table's
    // row number; the last loop then walks the sorted order and looks each row up.
    for (int r = 0; r < t.rows; ++r) {
        QStringList cells;
        for (int c = 0; c < t.titles.size(); ++c) cells << t.cell(r, c);
        matcher.addRow(cells, dates >= 0 ? t.cell(r, dates) : QString());
    }
    grids::RowCriteria criteria = view.criteria;
    // A table without dates has no date range to keep rows in, as the grid's filter.
    if (dates < 0) criteria.fromDate = criteria.toDate = QString();
    const std::vector<char> keep = matcher.matches(criteria);
    std::vector<int> kept;
    for (int r : order)
        if (keep[size_t(r)]) kept.push_back(r);
    return kept;
}

QString filterLine(const ExportView& view, int shown, int total) {
    if (!view.isFiltered()) return {};
    QStringList parts;
    if (!view.criteria.text.trimmed().isEmpty()) parts << view.criteria.text.trimmed();
    const QString from = grids::dateBound(view.criteria.fromDate);
    const QString to = grids::dateBound(view.criteria.toDate);
    if (!from.isEmpty() && !to.isEmpty()) parts << QStringLiteral("%1–%2").arg(from, to);
    else if (!from.isEmpty()) parts << QStringLiteral("%1 起").arg(from);
    else if (!to.isEmpty()) parts << QStringLiteral("至 %1").arg(to);
    parts << QStringLiteral("%1 / %2 筆").arg(shown).arg(total);
    return QStringLiteral("篩選：") + parts.join(QStringLiteral(" · "));
}

}  // namespace server
