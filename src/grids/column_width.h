#pragma once
// The width a grid gives a column by default, from its field and its title.
#include "db/client_table.h"

#include <QFontMetrics>

namespace grids {

constexpr int kNoFieldColumnWidth = 64;
constexpr int kMaxMeasuredWidth = 300;  // a text field of no declared size: the longest value, up to this

// field: nullptr for a column whose field is absent. table: read for the
// longest value of a text field without a size (may be nullptr).
int defaultColumnWidthFor(const db::FieldDef* field, int fieldIndex, const db::ClientTable* table,
                          const QString& title, const QFontMetrics& cellFont, const QFontMetrics& titleFont);

}  // namespace grids
