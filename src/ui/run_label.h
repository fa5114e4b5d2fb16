#pragma once
// Each grid's run record (inquiries::RunLabel), kept by the window when its
// inquiry finished.
#include "inquiries/run_label.h"

namespace ui {

using RunLabel = inquiries::RunLabel;

}  // namespace ui
