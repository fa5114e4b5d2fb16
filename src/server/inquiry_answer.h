#pragma once
// One inquiry run for a request, as the report runs it (the catalogue, its
// cost rule under the account's flag, the same shown columns and cells), and
// its answer as JSON:
//
// {"inquiry": "ledger", "caption": "存量明細",
//  "product": {"key": "A0001", "id": "A0001", "name": "…", "label": "A0001 …"},
//  "options": {"warehouse": null, "all": false, "year": "2026", "month": null},
//  "optionsText": "", "ranAt": "2026/12/16 10:02:03", "ms": 41, "costControl": false,
//  "tables": [{"name": "", "titles": [...], "types": ["number", "text", "date", ...],
//              "widths": [40, 64, ...], "rowCount": 740, "rows": [["1", "進貨", ...], ...]}]}
// Store sales' till lines add "exportTitles": their titles in the words their
// files carry (銷售日期 for SAL_DATE), which the page shows.
#include "server/http_types.h"

#include "db/client_table.h"
#include "inquiries/catalogue.h"
#include "inquiries/run_label.h"
#include "settings/settings.h"

#include <functional>
#include <memory>
#include <vector>

namespace server {

struct InquiryRun {
    const inquiries::Inquiry* inquiry = nullptr;
    inquiries::RunLabel label;  // key and options asked; id, name and time filled by the run
    int costControl = 0;
    inquiries::CostLevel costLevel = inquiries::CostLevel::Open;
    qint64 ms = 0;
    db::ClientTable table{QStringLiteral("ClientDataSet")};
    inquiries::TextGrid grid;
    inquiries::Output output;

    long long rows() const;
};

// Runs it on the session: the product identified for the label, then the
// inquiry under the flags (the account's cost flag among them). Throws what
// the inquiry throws.
void runInquiry(db::Session& session, const settings::Flags& flags, const QDate& today, InquiryRun& run);

// The run as the JSON above. The answer is made on the session's thread as
// soon as the run ends and the run's rows are then let go: a waiting client
// holds its answer alone (a tenth of the rows' size), never both.
std::string jsonAnswer(const InquiryRun& run);
// A text sent in pieces as the client takes them, never copied whole.
std::unique_ptr<BodySource> textBody(std::string text);

// A run's shown cells, table by table (store sales: its figures, then its
// till lines), read in place.
struct ShownTable {
    QString name;  // "figures" and "lines" when there are two, as the report names them
    QStringList titles;
    QStringList types;        // per column: number, date, time, timestamp or text
    std::vector<int> widths;  // per column: pixels; -1 when the window's grid sizes it
    int rows = 0;
    std::function<QString(int row, int column)> cell;
};
std::vector<ShownTable> shownTables(const InquiryRun& run);

}  // namespace server
