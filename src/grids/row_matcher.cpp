#include "grids/row_matcher.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QStringMatcher>

#include <optional>

namespace grids {

namespace {
// Between two cells: no typed text holds it, so a match never spans cells.
constexpr QChar kCellSeparator(0x1F);
}  // namespace

namespace {

// Year, month and day as typed: "20260601", "2026/6/1", "2026-06-01",
// "2026.06", "2026", or with the Republic-of-China year Taiwanese forms use
// ("115/06/01" is 2026/06/01; three digits, so "08/03/05" stays no date).
struct TypedDate {
    int year = 0;
    int month = 0;  // 0: the whole year
    int day = 0;    // 0: the whole month
};

std::optional<TypedDate> readTypedDate(const QString& typed) {
    static const QRegularExpression compact(QStringLiteral(R"(^\s*(\d{4})(\d{2})(\d{2})\s*$)"));
    static const QRegularExpression parts(QStringLiteral(R"(^\s*(\d{3,4})(?:[/.\-](\d{1,2})(?:[/.\-](\d{1,2}))?)?\s*$)"));
    QRegularExpressionMatch m = compact.match(typed);
    if (!m.hasMatch()) m = parts.match(typed);
    if (!m.hasMatch()) return std::nullopt;
    TypedDate d;
    d.year = m.captured(1).toInt();
    d.month = m.captured(2).toInt();
    d.day = m.captured(3).toInt();
    if (m.captured(1).size() == 3) {
        if (m.captured(2).isEmpty()) return std::nullopt;  // "115" alone is no year anyone types
        d.year += 1911;
    }
    if (!m.captured(2).isEmpty() && (d.month < 1 || d.month > 12)) return std::nullopt;
    if (!m.captured(3).isEmpty() && !QDate(d.year, d.month, d.day).isValid()) return std::nullopt;
    return d;
}

}  // namespace

QString dateBound(const QString& typed) {
    const std::optional<TypedDate> d = readTypedDate(typed);
    if (!d) return {};
    QString out = QString::number(d->year).rightJustified(4, QLatin1Char('0'));
    if (d->month > 0) out += QLatin1Char('/') + QString::number(d->month).rightJustified(2, QLatin1Char('0'));
    if (d->day > 0) out += QLatin1Char('/') + QString::number(d->day).rightJustified(2, QLatin1Char('0'));
    return out;
}

bool isDateBoundValid(const QString& typed) { return typed.trimmed().isEmpty() || readTypedDate(typed).has_value(); }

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
