#include "grids/column_width.h"

#include "db/big5.h"

#include <algorithm>

namespace grids {

namespace {

constexpr int kPadding = 4;  // 2 pixels each side of the text

// Characters a field shows at most, counted as Big5 bytes (a Chinese
// character is about two digits wide).
int displayChars(const db::FieldDef& field, int fieldIndex, const db::ClientTable* table, int maxChars) {
    using Kind = db::Value::Kind;
    switch (field.kind) {
    case Kind::Integer:
    case Kind::Double: return 10;
    case Kind::Date: return 10;
    case Kind::Time: return 8;
    case Kind::Timestamp: return 19;
    default: break;
    }
    if (field.size > 0) return field.size;
    qsizetype longest = 0;
    if (table && table->isActive() && fieldIndex >= 0) {
        // Past the cap the rest need not be read.
        for (int r = 0; r < table->rowCount() && longest < maxChars; ++r)
            longest = std::max(longest, db::big5Size(table->valueAt(r, fieldIndex).text()));
    }
    return int(std::min<qsizetype>(longest, maxChars));
}

}  // namespace

int defaultColumnWidthFor(const db::FieldDef* field, int fieldIndex, const db::ClientTable* table,
                          const QString& title, const QFontMetrics& cellFont, const QFontMetrics& titleFont) {
    const int titleWidth = titleFont.horizontalAdvance(title) + kPadding;
    if (!field) return std::max(kNoFieldColumnWidth, titleWidth);
    const int digit = cellFont.horizontalAdvance(QLatin1Char('0'));
    const int maxChars = kMaxMeasuredWidth / std::max(1, digit) + 1;
    int width = displayChars(*field, fieldIndex, table, maxChars) * digit + kPadding;
    const bool text = field->kind == db::Value::Kind::Text || field->kind == db::Value::Kind::Null;
    const bool measured = text && field->size <= 0;
    if (measured) width = std::min(width, kMaxMeasuredWidth);
    return std::max(width, titleWidth);
}

}  // namespace grids
