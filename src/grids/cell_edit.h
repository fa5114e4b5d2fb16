#pragma once
// Text typed into a grid cell to the value its field stores.
#include "db/client_table.h"

#include <optional>

namespace grids {

// nullopt when the text is not a value of the field's kind (a number field
// given letters, a date that is no date); the empty text is the null value.
std::optional<db::Value> valueFromEditText(const db::FieldDef& field, const QString& text);

}  // namespace grids
