#include "grids/row_matcher.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringMatcher>

namespace grids {

namespace {
// Between two cells: no typed text holds it, so a match never spans cells.
constexpr QChar kCellSeparator(0x1F);
}  // namespace

QString dateBound(const QString& typed) {
    static const QRegularExpression date(QStringLiteral(R"(^\s*(\d{4})(?:[/.\-](\d{1,2})(?:[/.\-](\d{1,2}))?)?\s*$)"));
    const QRegularExpressionMatch m = date.match(typed);
    if (!m.hasMatch()) return {};
    QString out = m.captured(1);
    for (int part = 2; part <= 3; ++part) {
        const QString digits = m.captured(part);
        if (digits.isEmpty()) break;
        out += QLatin1Char('/') + digits.rightJustified(2, QLatin1Char('0'));
    }
    return out;
}

QString searchText(const QString& typed) { return typed.trimmed().toLower(); }

void RowMatcher::addRow(const QStringList& cells, const QString& date) {
    texts_.push_back(cells.join(kCellSeparator).toLower());
    dates_.push_back(date);
}

void RowMatcher::clear() {
    texts_.clear();
    dates_.clear();
}

std::vector<char> RowMatcher::matches(const RowCriteria& criteria) const {
    const QString needle = searchText(criteria.text);
    const QString from = dateBound(criteria.fromDate);
    const QString to = dateBound(criteria.toDate);
    const QStringMatcher finder(needle, Qt::CaseSensitive);  // both sides are folded already
    std::vector<char> keep(texts_.size(), 1);
    for (size_t r = 0; r < texts_.size(); ++r) {
        if (!from.isEmpty() || !to.isEmpty()) {
            const QString& date = dates_[r];
            if (date.isEmpty()) { keep[r] = 0; continue; }
            // Date strings compare as texts; a bound that is a year or a month
            // compares with the same prefix of the date.
            if (!from.isEmpty() && QStringView(date).left(from.size()) < QStringView(from)) { keep[r] = 0; continue; }
            if (!to.isEmpty() && QStringView(date).left(to.size()) > QStringView(to)) { keep[r] = 0; continue; }
        }
        if (!needle.isEmpty() && finder.indexIn(texts_[r]) < 0) keep[r] = 0;
    }
    return keep;
}

}  // namespace grids
