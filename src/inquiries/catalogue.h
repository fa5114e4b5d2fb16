#pragma once
// Every inquiry of the program, declared once: its name, the tab it belongs
// to, how it runs, how its columns look and what cost control does to it.
// The window's handlers and the report command both go through here; neither
// decides on its own what an inquiry shows.
#include "inquiries/presentation.h"
#include "settings/settings.h"

#include "db/client_table.h"
#include "db/error.h"
#include "db/session.h"
#include "db/text_table.h"

#include <QDate>

#include <functional>
#include <optional>
#include <vector>

namespace inquiries {

// What the user chose besides the product.
struct Options {
    std::optional<QString> warehouse;  // store sales of one warehouse; nullopt: all stores
    bool all = false;                  // purchases, orders: every line, not the ten latest
    QString year;                      // yearly: the year as typed
    std::optional<QString> month;      // yearly: the days of this month key instead
};

struct Request {
    db::Session& session;
    QString key;  // the product key as typed
    Options options;
    settings::Flags flags;
    QDate today;
};

// Where a run puts what it finds. The window hands in the table and grid its
// controls show; the report and the tests fresh ones.
struct Output {
    db::ClientTable* table = nullptr;  // the rows of an inquiry that produces a table
    CellGrid* grid = nullptr;          // the cells of one that produces a grid (store sales: its figures)
    int gridRows = 0;                  // rows under the titles that the run filled
};

enum class CostRule {
    Open,      // holds no cost figure
    Hidden,    // its cost columns are hidden and its cost cells empty
    Withheld,  // the whole inquiry is refused
};

// How much of a run cost control takes away.
enum class CostLevel {
    Open,     // nothing
    Figures,  // the cost figures: purchase prices and costs (COST_CTRL, a server's clerk)
    Strict,   // also the amounts and prices a cost can be worked out from (a clerk under ClerkCost=none)
};
CostLevel costLevel(const settings::Flags& flags);

// Refusal of a withheld inquiry under cost control.
class CostWithheld : public db::Error {
public:
    using db::Error::Error;
};

// The window's tabs by index, as the inquiries name them.
enum TabIndex {
    kCardTab = -2,     // the product card: no tab of the window's own
    kNameTab = -1,     // the product bar's name
    kReceivingTab = 0,
    kSalesTab = 1,
    kStoreSalesTab = 2,
    kRequestsTab = 3,
    kSummaryTab = 4,
    kLedgerTab = 5,
    kPurchasesTab = 6,
    kTransfersTab = 7,
    kOrdersTab = 8,
    kYearlyTab = 9,
};

struct Inquiry {
    QString name;  // as the report command names it
    int tab;       // index of the window's tab; kNameTab, kCardTab: none of the tabs
    bool producesTable;
    bool producesGrid;
    ColumnLayout columns;  // the table's columns: by position, or by field name
    CostRule costRule;
    // Gives a table the fields it keeps whatever its query returns; empty
    // when the query's fields are the table's.
    std::function<void(db::ClientTable&)> defineTable;
    std::function<void(const Request&, Output&)> run;
};

const std::vector<Inquiry>& catalogue();
// nullptr when no inquiry has that name.
const Inquiry* findInquiry(const QString& name);
// The inquiry of a tab's own query; nullptr for the tabs without one.
const Inquiry* inquiryOfTab(int tab);
const Inquiry& inquiryNamed(const QString& name);  // must exist

// The caption of the window's tab of that index ("進項資料" … "年度銷售");
// "商品名稱" for the product bar's name, "商品卡" for the card.
QString tabCaption(int tab);

// Runs an inquiry under its cost rule: a withheld one throws CostWithheld
// before it touches the database.
void runInquiry(const Inquiry& inquiry, const Request& request, Output& output);

// Whether a column shows at the level: not of width 0, not a cost figure
// under cost control, and not revealing a cost at the stricter level.
bool columnShows(const ColumnLook& look, CostLevel level);

// The fields of a run's table that show at the level, with their titles,
// in the order they show.
struct ShownFields {
    std::vector<int> fields;
    QStringList titles;
    std::vector<int> widths;  // the layout's pixels; kDefaultWidth: the grid's own
};
ShownFields shownFields(const Inquiry& inquiry, const db::ClientTable& table, CostLevel level);

// What the user sees of a run's result, as texts: the table's shown columns
// under their titles, and the grid's titles and filled rows.
std::vector<db::TextTable> shownTables(const Inquiry& inquiry, const Output& output, CostLevel level);

// Runs an inquiry on fresh holders and returns what it shows (report, tests).
std::vector<db::TextTable> runToTables(const Inquiry& inquiry, const Request& request);

}  // namespace inquiries
