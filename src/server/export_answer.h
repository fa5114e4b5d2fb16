#pragma once
// The window's exports made on the server: the run's shown cells as CSV
// (written row by row as the client takes them), an Excel workbook or a PDF
// (made into a private temporary file, then sent piece by piece), labelled by
// the run and named as the window names the file it saves. The page's filter
// and sort choose and order the rows, and a filter is said under the product.
#include "server/export_view.h"
#include "server/http_types.h"
#include "server/inquiry_answer.h"

#include <QString>

#include <memory>
#include <optional>

namespace server {

enum class ExportKind { Csv, Xlsx, Pdf };
std::optional<ExportKind> exportKindOf(const QString& suffix);

// Answers the run as a file of that kind; throws std::runtime_error when the
// file could not be made.
void sendExport(Responder& responder, const std::shared_ptr<const InquiryRun>& run, ExportKind kind,
                const ExportView& view = {});

}  // namespace server
