/*
 * Runs one inquiry against the database and turns its result into JSON text. runInquiry fills an
 * InquiryRun with the label, timing, cost settings and the output table, grid or both; shownTables
 * then presents either kind of output through one row-and-column view, and jsonAnswer writes that
 * view out behind the run's head. The caller sets the run's inquiry, key and options first, and
 * keeps the run in place while its views are in use, since they read cells from it rather than
 * copying them. textBody wraps a finished text as a BodySource for a streamed answer.
 */
#include "server/inquiry_answer.h"

#include "inquiries/store_sales.h"
#include "server/json_text.h"

#include "inquiries/key_resolution.h"

#include <QElapsedTimer>

namespace server {

namespace {

// Integer and Double share one type name, and a kind without a case of its own falls to text.
QString typeOf(db::Value::Kind kind) {
    switch (kind) {
    case db::Value::Kind::Integer:
    case db::Value::Kind::Double: return QStringLiteral("number");
    case db::Value::Kind::Date: return QStringLiteral("date");
    case db::Value::Kind::Time: return QStringLiteral("time");
    case db::Value::Kind::Timestamp: return QStringLiteral("timestamp");
    default: return QStringLiteral("text");
    }
}

// A grid's column holds numbers when every filled cell under its title reads as one.
QString gridColumnType(const inquiries::CellGrid& grid, int column, int rows) {
    // Stays false when all cells are empty, so a blank column is text. Cells "12", "" and "3.5"
    // give number, while "12" and "n/a" give text at the second cell.
    bool any = false;
    // Row 0 holds the titles, so data runs from 1 to rows inclusive.
    for (int r = 1; r <= rows; ++r) {
        const QString t = grid.cell(column, r);
        if (t.isEmpty()) continue;
        bool ok = false;
        t.toDouble(&ok);
        if (!ok) return QStringLiteral("text");
        any = true;
    }
    return any ? QStringLiteral("number") : QStringLiteral("text");
}

std::string jsonStrings(const QStringList& texts) {
    std::string out = "[";
    for (int i = 0; i < texts.size(); ++i) out += (i ? "," : "") + jsonString(texts[i]);
    return out + "]";
}

// An unset option becomes a bare null, which keeps it distinct from one set to an empty string.
std::string optionalText(const std::optional<QString>& text) { return text ? jsonString(*text) : "null"; }

std::string widthsOf(const ShownTable& t) {
    std::string out = "[";
    for (size_t i = 0; i < t.widths.size(); ++i) out += (i ? "," : "") + std::to_string(t.widths[i]);
    return out + "]";
}

// Leaves the object and its "tables" array open: jsonAnswer appends the tables and then closes
// both.
std::string headOf(const InquiryRun& r) {
    const inquiries::RunLabel& l = r.label;
    return "{\"inquiry\":" + jsonString(r.inquiry->name) + ",\"caption\":" + jsonString(l.caption) +
           ",\"product\":{\"key\":" + jsonString(l.key) + ",\"id\":" + jsonString(l.productId) +
           ",\"name\":" + jsonString(l.productName) + ",\"keyWord\":" + jsonString(l.keyWord) + ",\"label\":" + jsonString(l.product()) + "}" +
           ",\"options\":{\"warehouse\":" + optionalText(l.options.warehouse) +
           ",\"all\":" + (l.options.all ? "true" : "false") + ",\"year\":" + jsonString(l.options.year) +
           ",\"month\":" + optionalText(l.options.month) + "}" + ",\"optionsText\":" + jsonString(l.optionsText()) +
           ",\"ranAt\":" + jsonString(l.at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))) +
           ",\"ms\":" + std::to_string(r.ms) + ",\"costControl\":" + (r.costControl ? "true" : "false") + ",\"tables\":[";
}

// Owns the whole text and copies it out from at_ onwards, at most kPiece bytes a call; a text of
// 100 KiB goes as 64 and then 36.
class TextBody : public BodySource {
public:
    explicit TextBody(std::string text) : text_(std::move(text)) {}
    bool next(std::string& piece) override {
        piece.assign(text_, std::min(at_, text_.size()), kPiece);
        at_ += piece.size();
        return at_ < text_.size();
    }

private:
    std::string text_;
    size_t at_ = 0;
};

}  // namespace

// An inquiry that makes both outputs counts the rows of both, and a run with no inquiry set counts
// 0.
long long InquiryRun::rows() const {
    long long n = 0;
    if (inquiry && inquiry->producesGrid) n += output.gridRows;
    if (inquiry && inquiry->producesTable) n += table.rowCount();
    return n;
}

void runInquiry(db::Session& session, const settings::Flags& flags, const QDate& today, InquiryRun& run) {
    QElapsedTimer clock;
    clock.start();
    run.label.tab = run.inquiry->tab;
    run.label.caption = inquiries::tabCaption(run.inquiry->tab);
    run.costControl = flags.costControl;
    run.costLevel = inquiries::costLevel(flags);
    // The fields have to be defined before the inquiry runs and fills the table.
    if (run.inquiry->defineTable) run.inquiry->defineTable(run.table);
    // The output points into this same run, with null for a kind the inquiry does not produce.
    run.output = {run.inquiry->producesTable ? &run.table : nullptr, run.inquiry->producesGrid ? &run.grid : nullptr};
    // The key is resolved once: a barcode or temporary id of one product
    // runs the tabs that match ids alone for that product's id.
    const inquiries::KeyResolution resolution = inquiries::resolveKey(session, run.label.key);
    const QString key = inquiries::keyToRun(*run.inquiry, resolution, run.label.key);
    inquiries::runInquiry(*run.inquiry, {session, key, run.label.options, flags, today}, run.output);
    inquiries::identifyProduct(resolution, run.label);
    run.label.at = QDateTime::currentDateTime();
    // The time covers resolving the key as well as the inquiry itself, but not the making of the
    // JSON.
    run.ms = clock.elapsed();
}

std::vector<ShownTable> shownTables(const InquiryRun& run) {
    std::vector<ShownTable> tables;
    const inquiries::Inquiry& inquiry = *run.inquiry;
    if (inquiry.producesGrid) {
        const inquiries::TextGrid* grid = &run.grid;
        ShownTable t;
        // The title row is not data, so a grid of 31 rows shows 30 at most, even if gridRows says
        // 40.
        t.rows = std::min(run.output.gridRows, grid->rowCount() - 1);
        for (int c = 0; c < grid->colCount(); ++c) {
            t.titles << grid->cell(c, 0);
            t.types << gridColumnType(*grid, c, t.rows);
            t.widths.push_back(grid->colWidth(c));
        }
        // Shown row 0 is grid row 1, and the grid takes the column first. The captured pointer
        // leads into the run, so the view must not outlive it.
        t.cell = [grid](int row, int column) { return grid->cell(column, row + 1); };
        tables.push_back(std::move(t));
    }
    if (inquiry.producesTable) {
        const db::ClientTable* table = &run.table;
        // The cost level of the run decides here which fields are shown; titles, widths and types
        // all follow the order of this list.
        const inquiries::ShownFields shown = inquiries::shownFields(inquiry, *table, run.costLevel);
        ShownTable t;
        t.titles = shown.titles;
        t.widths = shown.widths;
        for (int f : shown.fields) t.types << typeOf(table->fields()[size_t(f)].kind);
        t.rows = table->rowCount();
        // The field list is captured by value because shown ends with this block, while the table
        // is only pointed to and stays the run's.
        t.cell = [table, fields = shown.fields](int row, int column) {
            return table->valueAt(row, fields[size_t(column)]).text();
        };
        tables.push_back(std::move(t));
    }
    // Names are given only when there are two tables, and rest on the order above: grid first,
    // then table. A single table keeps its default name.
    if (tables.size() == 2) {
        tables[0].name = QStringLiteral("figures");
        tables[1].name = QStringLiteral("lines");
    }
    return tables;
}

std::string jsonAnswer(const InquiryRun& run) {
    std::string out = headOf(run);
    const std::vector<ShownTable> tables = shownTables(run);
    for (size_t i = 0; i < tables.size(); ++i) {
        const ShownTable& t = tables[i];
        out += std::string(i ? "," : "") + "{\"name\":" + jsonString(t.name) + ",\"titles\":" + jsonStrings(t.titles);
        // The till lines' field names, in the words their files carry: the page shows those.
        if (tables.size() > 1 && i + 1 == tables.size()) {
            QStringList words;
            // A title with no entry in the map stands for itself, so exportTitles stays as long as
            // titles.
            for (const QString& title : t.titles) words << inquiries::tillLineExportTitles().value(title, title);
            out += ",\"exportTitles\":" + jsonStrings(words);
        }
        out += ",\"types\":" + jsonStrings(t.types) + ",\"widths\":" + widthsOf(t) +
               ",\"rowCount\":" + std::to_string(t.rows) + ",\"rows\":[";
        for (int r = 0; r < t.rows; ++r) {
            out += r ? ",[" : "[";
            // Each cell goes out as a JSON string, numbers too; the "types" list tells the reader
            // which columns are numeric.
            for (int c = 0; c < t.titles.size(); ++c) out += (c ? "," : "") + jsonString(t.cell(r, c));
            out += ']';
        }
        out += "]}";
    }
    // Closes the array and object that headOf opened; with no tables the array is simply empty.
    out += "]}\n";
    return out;
}

std::unique_ptr<BodySource> textBody(std::string text) { return std::make_unique<TextBody>(std::move(text)); }

}  // namespace server
