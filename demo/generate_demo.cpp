// Fills an empty demo ERP database (demo/schema.sql): writes an SQL script of
// INSERT statements to stdout, Chinese texts as Big5 bytes, ending with COMMIT.
//
//   orlimar_demo_gen [--today YYYY/MM/DD] [--seed N] [--bench LINES]
//
// Default: a small tea and pastry business, a head warehouse and three stores,
// with two years of documents of every kind up to --today. Product A0001 has
// lines in every table.
// --bench LINES: one product, B0001, with about LINES stock movements over ten
// years, to time the inquiries on a long history.
// The same options and seed always give the same script.

#include "db/big5.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ------------------------------------------------------------------ basics

// std::mt19937_64 output is fixed by the standard; the distributions are not,
// so the script is the same with every compiler.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : engine_(seed) {}
    // Both ends are included: between(1, 4) takes the engine's output modulo 4, giving 0 to 3, and
    // adds 1. hi must not be below lo, since hi = lo - 1 would divide by zero. A call uses up one
    // engine value, so adding, removing or reordering calls changes the rest of the script for the
    // same seed.
    int between(int lo, int hi) { return lo + int(engine_() % std::uint64_t(hi - lo + 1)); }
    // The top 53 bits, scaled by 2 to the power -53, give an exact double from 0 up to but not
    // including 1. So a p of 0 never hits and a p of 1 always does, and one engine value is used
    // either way.
    bool chance(double p) { return double(engine_() >> 11) * 0x1.0p-53 < p; }
    // The list must not be empty, as between(0, -1) would divide by zero. The result refers into
    // the list, so a caller that passes a temporary vector has to copy the element within the same
    // statement, as the callers here do.
    template <class T>
    const T& pick(const std::vector<T>& items) { return items[size_t(between(0, int(items.size()) - 1))]; }

private:
    std::mt19937_64 engine_;
};

// Declared apart from its body to carry the format attribute, with which the compiler checks the
// arguments against the format string as it does for printf.
std::string strf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string strf(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the whole text would have needed, not what fitted. A result of
    // 256 or more therefore means the text was cut, and the next check turns that into an error
    // rather than a damaged statement.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0 || size_t(n) >= sizeof buffer) throw std::runtime_error("formatted text too long");
    return std::string(buffer, size_t(n));
}

// Every Chinese text goes through here: a character outside Big5 would reach
// the database as a stray byte, so it stops the generator instead.
std::string big5(std::u16string_view text) {
    const QString s = QString::fromUtf16(text.data(), qsizetype(text.size()));
    const QByteArray bytes = db::toBig5(s);
    // The test relies on toBig5 putting the byte FF in place of a character it cannot encode. One
    // such byte anywhere rejects the whole text.
    if (bytes.contains('\xFF')) throw std::runtime_error("no Big5 code for a character of: " + s.toStdString());
    return bytes.toStdString();
}

// The padding to fixed width makes these texts sort in date order. Columns of a real date type
// take Row::date instead.
std::string dateString(QDate d) { return strf("%04d/%02d/%02d", d.year(), d.month(), d.day()); }
std::string compactDate(QDate d) { return strf("%04d%02d%02d", d.year(), d.month(), d.day()); }
// Halves are rounded away from zero, so a negative amount is rounded like its positive twin.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// One INSERT statement, built column by column.
class Row {
public:
    // Just the pointer is kept, so the table name must outlive the row. String literals and the
    // const char* parameters of Books meet this.
    explicit Row(const char* table) : table_(table) {}

    // Big5 or ASCII bytes. Big5 trail bytes never equal the quote, but a quote
    // in a text is doubled all the same.
    Row& text(const char* column, std::string_view bytes) {
        // The quote is the one byte that gets special treatment. A backslash, which may be the
        // second half of a Chinese character, passes through as it is and must not be escaped
        // here.
        std::string literal = "'";
        for (char c : bytes) {
            if (c == '\'') literal += '\'';
            literal += c;
        }
        literal += '\'';
        return add(column, literal);
    }
    // An empty remark is stored as NULL, as the ERP leaves unfilled remarks.
    Row& textOrNull(const char* column, std::string_view bytes) {
        return bytes.empty() ? add(column, "NULL") : text(column, bytes);
    }
    // Adding 0.0 turns minus zero into plain zero, so a product such as -1 times 0 is not printed
    // as "-0.00".
    Row& money(const char* column, double v) { return add(column, strf("%.2f", v + 0.0)); }
    // Fifteen significant digits print whole numbers without a decimal point (24, not 24.00) and
    // drop binary noise: 0.1 + 0.2 comes out as 0.3.
    Row& quantity(const char* column, double v) { return add(column, strf("%.15g", v + 0.0)); }
    // For costs that must not be forced to two decimals, as money would do.
    Row& real(const char* column, double v) { return add(column, strf("%.15g", v + 0.0)); }
    Row& integer(const char* column, long long v) { return add(column, std::to_string(v)); }
    Row& date(const char* column, QDate d) {
        return add(column, strf("DATE '%04d-%02d-%02d'", d.year(), d.month(), d.day()));
    }

    // The row is left unchanged. At least one column must have been added, or both lists would be
    // empty and the statement invalid.
    void appendTo(std::string& out) const {
        out += "INSERT INTO ";
        out += table_;
        out += " (";
        out += columns_;
        out += ") VALUES (";
        out += values_;
        out += ");\n";
    }

private:
    // Grows both lists together, so the n-th value always belongs to the n-th column. The literal
    // goes in as it stands, so quoting is up to the public methods. Returning the row itself is
    // what allows the chained calls.
    Row& add(const char* column, std::string_view literal) {
        if (!columns_.empty()) {
            columns_ += ", ";
            values_ += ", ";
        }
        columns_ += column;
        values_ += literal;
        return *this;
    }
    const char* table_;
    std::string columns_;
    std::string values_;
};

// Collects the script in memory and passes it to stdout in pieces of about one megabyte. There is
// no destructor that flushes, so finish must be the last call. If an exception ends the run
// earlier, the rest of the buffer and the COMMIT are not written.
class SqlWriter {
public:
    void insert(const Row& row) {
        row.appendTo(buffer_);
        // The size is tested after a whole row has been added, so a piece always ends at the end
        // of a statement and may exceed the limit by less than one row.
        if (buffer_.size() > (size_t(1) << 20)) flush();
    }
    // The text must not hold a line break, as what follows it would be read as SQL.
    void comment(std::string_view text) {
        buffer_ += "-- ";
        buffer_ += text;
        buffer_ += '\n';
    }
    void finish() {
        buffer_ += "COMMIT;\n";
        flush();
        // fwrite may merely fill the C library's own buffer, so an error such as a full disk can
        // first show up in this fflush.
        if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write the script to stdout");
    }

private:
    void flush() {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size())
            throw std::runtime_error("cannot write the script to stdout");
        buffer_.clear();
    }
    std::string buffer_;
};

// Document numbers: a prefix, the document date and a number within the day,
// as "IN20240315002"; ordered as text they are in date order.
class DocumentNumbers {
public:
    std::string next(std::string_view prefix, QDate d) {
        std::string key = std::string(prefix) + compactDate(d);
        // A key not seen before starts at 0 in the map, so the first document of a day gets 001.
        // The count is kept per prefix and day: IN and PO documents of the same date number
        // separately, and documents may be written for earlier days at any time.
        const int n = ++next_[key];
        // The format pads to three digits but does not cut, so a thousandth document of one kind
        // on one day gets four digits and is still unique.
        return key + strf("%03d", n);
    }

private:
    std::map<std::string, int> next_;
};

// Key-in times "YYMMDD-hhmmss nnn": within one day they rise in the order
// the documents are entered, from the morning on.
class KeyInClock {
public:
    std::string next(QDate d, Rng& rng) {
        // A clock is kept for each day, not one for the whole run, because documents are not
        // written in strict date order: a sales order may be dated some days back and a bench
        // transfer one day ahead. Such a document continues the clock of its own day.
        auto [it, fresh] = seconds_.try_emplace(d.toJulianDay(), 0);
        // The first document of a day falls between 8:30 and 9:00, later ones 1 to 20 minutes
        // after the one before. The cap at 23:59:59 keeps a very busy day from running into the
        // next date. Once it is reached, just the random last three digits differ.
        if (fresh)
            it->second = 8 * 3600 + 30 * 60 + rng.between(0, 1800);
        else
            it->second = std::min(it->second + rng.between(60, 1200), 23 * 3600 + 59 * 60 + 59);
        const int s = it->second;
        // The seconds since midnight are split up here: 31000 gives hour 8, minute 516 % 60 = 36
        // and second 40, so "083640".
        return strf("%02d%02d%02d-%02d%02d%02d %03d", d.year() % 100, d.month(), d.day(), s / 3600, s / 60 % 60,
                    s % 60, rng.between(0, 999));
    }

private:
    std::map<qint64, int> seconds_;
};

// Appends the EAN-13 check digit, which brings the weighted digit sum to a multiple of ten. The
// argument must have twelve digits. For 471234500001 the weights 1, 3, 1, 3 and so on give 55, so
// the check digit is 5 and the code 4712345000015.
std::string ean13(const std::string& twelveDigits) {
    int sum = 0;
    for (size_t i = 0; i < 12; ++i) sum += (twelveDigits[i] - '0') * (i % 2 ? 3 : 1);
    // The outer modulo is for a sum that is already a multiple of ten: 10 - 0 would be 10, which
    // is not a digit, and becomes 0.
    return twelveDigits + char('0' + (10 - sum % 10) % 10);
}

// ------------------------------------------------------------------ master data

struct Party {
    std::string id;
    std::string name;  // Big5
};

// One ingredient of a gift box or combo.
struct Part {
    // Index into Catalog::products, counted from 0, not the number in the product code.
    int product;
    int qty;  // per unit of the set
};

// Describes a product to the database and to the simulation. Id, name, barcode, sale price and
// opening quantity go to the PRODUCT table; the order levels, pack size and weights merely steer
// which documents are made and how large they are.
struct Product {
    enum class Kind {
        Stocked,  // bought from a supplier
        GiftBox,  // bought or assembled in-house from its parts, then stocked
        Combo,    // never stocked: a sale takes its parts (detail lines)
    };
    std::string id, name, barcode, tempId, scale, unit;  // Big5 where Chinese
    double salePrice = 0;
    // Left at 0 for gift boxes and combos, whose cost costOn adds up from their parts.
    double firstYearCost = 0;  // supplier price in the first year; +4% a year
    double openingQty = 0;
    // -1 means nobody supplies it, which keeps combos out of reorder and supplierReturn.
    int supplier = -1;  // index into Catalog::suppliers
    // When stock is below orderPoint at the end of a working day, reorder asks for orderQty units.
    int orderPoint = 0, orderQty = 0;
    // The value 6 also marks goods for which free units are given; products with another pack size
    // get none from the simulation.
    int tradePack = 6;  // trade customers order in multiples of this
    // Relative chances, used by pickByWeight. The till weight also decides what stores ask the
    // warehouse for, the trade weight what is returned, counted or exchanged with the sister
    // company.
    int tillWeight = 0, tradeWeight = 0;
    Kind kind = Kind::Stocked;
    // Empty for stocked products.
    std::vector<Part> parts;
};

// Lines, movements and parts refer to products by their index in these lists, and stores,
// suppliers and customers are picked by position too. An entry moved to another place would
// silently change which one is meant, so new ones belong at the end.
struct Catalog {
    std::vector<Party> stores;  // [0] is the head warehouse
    std::vector<Party> suppliers;
    std::vector<Party> customers;
    std::vector<Product> products;
    // The year in which firstYearCost applies as it stands; both catalog builders set it.
    int firstYear = 2000;

    double costOn(int p, QDate d) const {
        const Product& product = products[size_t(p)];
        // Prices step up with the calendar year and are rounded to whole dollars. The oolong costs
        // 260 in the first year, 270 in the second (270.4) and 281 in the third (281.2).
        if (product.kind == Product::Kind::Stocked)
            return std::round(product.firstYearCost * std::pow(1.04, d.year() - firstYear));
        double cost = product.kind == Product::Kind::GiftBox ? 30.0 : 0.0;  // the box itself
        // Calls itself for the parts, so the parts follow the yearly increase as well; a product
        // must not contain itself. In the first year the gift box costs 30 + 2 × 260 + 190 = 740
        // and the combo 260 + 95 = 355.
        for (const Part& part : product.parts) cost += part.qty * costOn(part.product, d);
        return cost;
    }
    // What trade customers pay before their own discount.
    double tradePrice(int p) const { return std::round(products[size_t(p)].salePrice * 0.8); }
};

// Shared by the demo and the bench. The positions matter: store 0 sends out the goods, supplier 0
// is the tea supplier, customers 1 and 2 get a discount, and the bench draws from suppliers and
// customers 0 to 5.
void addParties(Catalog& c) {
    c.stores = {{"W01", big5(u"總倉")},
                {"S01", big5(u"台北門市")},
                {"S02", big5(u"台中門市")},
                {"S03", big5(u"高雄門市")}};
    c.suppliers = {{"P001", big5(u"峰茗茶業有限公司")},
                   {"P002", big5(u"阿里山茶葉生產合作社")},
                   {"P003", big5(u"台中糕餅股份有限公司")},
                   {"P004", big5(u"鹿港糖果行")},
                   {"P005", big5(u"鶯歌陶瓷工坊")},
                   {"P006", big5(u"永豐紙品企業社")}};
    // 許 is B3 5C in Big5: its trail byte is a backslash, which must survive.
    c.customers = {{"C001", big5(u"許記茶行")},
                   {"C002", big5(u"福華大飯店")},
                   {"C003", big5(u"新竹科技股份有限公司")},
                   {"C004", big5(u"林美華")},
                   {"C005", big5(u"好鄰居便利商店")},
                   {"C006", big5(u"長青社區發展協會")}};
}

// Builds a product from its number n, which gives the id and both codes. Kind stays Stocked and
// tradePack 6. Gift boxes and combos start here as well, with a cost of 0, and get their kind and
// parts from the caller.
Product stocked(int n, std::u16string_view name, std::u16string_view scale, std::u16string_view unit,
                double salePrice, double cost, double opening, int supplier, int orderPoint, int orderQty,
                int tillWeight, int tradeWeight) {
    Product p;
    p.id = strf("A%04d", n);
    p.name = big5(name);
    // Eight fixed digits and n in four make the twelve that ean13 needs, so n may not exceed 9999.
    p.barcode = ean13(strf("47123450%04d", n));
    // The different leading digits keep the in-store code from matching a barcode made from any n.
    p.tempId = ean13(strf("21000000%04d", n));
    p.scale = big5(scale);
    p.unit = big5(unit);
    p.salePrice = salePrice;
    p.firstYearCost = cost;
    p.openingQty = opening;
    p.supplier = supplier;
    p.orderPoint = orderPoint;
    p.orderQty = orderQty;
    p.tillWeight = tillWeight;
    p.tradeWeight = tradeWeight;
    return p;
}

// These are indices into the product list, so their order must be the order of the push_back calls
// in demoCatalog. Oolong is 0 and stands for A0001, Bag is 11 and stands for A0012.
enum DemoProduct { Oolong, Jinxuan, OrientalBeauty, PineappleCake, Nougat, SunCake, TeaBags, Cup, Teapot,
                   GiftBox, Combo, Bag };

Catalog demoCatalog(QDate today) {
    Catalog c;
    addParties(c);
    // The simulation starts 730 days before today, which is never earlier than this year, so the
    // exponent in costOn does not go negative for a simulated day.
    c.firstYear = today.year() - 2;
    auto& p = c.products;
    // After the names come sale price, cost, opening stock, supplier index, order point, order
    // quantity, till weight and trade weight. Here: sold at 450, bought at 260, 48 in stock, 72
    // ordered from supplier 0 when fewer than 30 are left.
    p.push_back(stocked(1, u"高山烏龍茶", u"150g/罐", u"罐", 450, 260, 48, 0, 30, 72, 10, 10));
    p.push_back(stocked(2, u"阿里山金萱茶", u"150g/罐", u"罐", 380, 220, 36, 1, 24, 48, 6, 6));
    p.push_back(stocked(3, u"東方美人茶", u"75g/罐", u"罐", 600, 360, 20, 0, 12, 24, 3, 3));
    p.push_back(stocked(4, u"鳳梨酥", u"12入/盒", u"盒", 360, 190, 60, 2, 36, 96, 9, 8));
    p.push_back(stocked(5, u"牛軋糖", u"300g/包", u"包", 180, 95, 60, 3, 36, 96, 8, 5));
    p.push_back(stocked(6, u"太陽餅", u"10入/盒", u"盒", 250, 130, 40, 2, 24, 72, 6, 5));
    p.push_back(stocked(7, u"鐵觀音茶包", u"50入/盒", u"盒", 320, 170, 30, 0, 18, 48, 4, 4));
    p.push_back(stocked(8, u"陶瓷茶杯", u"單入", u"個", 150, 70, 48, 4, 24, 72, 4, 3));
    p.push_back(stocked(9, u"紫砂茶壺", u"350ml", u"把", 1200, 650, 8, 4, 4, 12, 1, 1));
    // Pots are sold to trade customers one at a time. As the pack is no longer 6, they also drop
    // out of the free-goods rules.
    p[Teapot].tradePack = 1;

    // Gift boxes come packed from the tea supplier; in the New Year season
    // the shop packs more itself when they run short.
    Product box = stocked(10, u"烏龍茶禮盒", u"兩罐裝附鳳梨酥", u"盒", 1200, 0, 10, 0, 8, 24, 2, 4);
    box.kind = Product::Kind::GiftBox;
    // Two tins of oolong and one box of pineapple cakes. Assembly uses up these quantities,
    // disassembly gives them back, and costOn adds up their costs.
    box.parts = {{Oolong, 2}, {PineappleCake, 1}};
    box.tradePack = 2;
    p.push_back(box);

    // No opening stock, no supplier and no order level: how many can be sold depends on the stock
    // of the parts alone.
    Product combo = stocked(11, u"茶點組合", u"烏龍茶+牛軋糖", u"組", 560, 0, 0, -1, 0, 0, 3, 2);
    combo.kind = Product::Kind::Combo;
    combo.parts = {{Oolong, 1}, {Nougat, 1}};
    combo.tradePack = 2;
    p.push_back(combo);

    p.push_back(stocked(12, u"手提紙袋", u"大", u"個", 5, 2, 500, 5, 300, 1000, 3, 1));
    // With this pack size a trade customer takes 50 to 200 bags, and no free ones.
    p[Bag].tradePack = 50;

    // The cups' old in-store code was given to the paper bags as their barcode:
    // typing it finds the lines of both.
    p[Cup].tempId = p[Bag].barcode;
    return c;
}

void writeMasterData(SqlWriter& out, const Catalog& c, QDate today) {
    out.comment("stores, suppliers, customers, products");
    for (const Party& s : c.stores) out.insert(Row("STOCK_ITEM").text("STOCK_ID", s.id).text("STOCK_NAME", s.name));
    for (const Party& s : c.suppliers)
        out.insert(Row("PROVIDER").text("PROVIDER_ID", s.id).text("PROVIDER_NAME", s.name));
    for (const Party& s : c.customers) out.insert(Row("CUSTOMER").text("CUST_ID", s.id).text("CUST_NAME", s.name));
    // Used for the year alone: costOn ignores month and day.
    const QDate opening(c.firstYear, 1, 1);
    for (size_t i = 0; i < c.products.size(); ++i) {
        const Product& p = c.products[i];
        // The opening stock was bought a little cheaper than the first year's price.
        const double firstCost = round2(c.costOn(int(i), opening) * 0.97);
        // STD_COST is the cost on the script's last day and FIRST_COST that of the opening stock.
        // For A0001 in the demo these are 281 and 260 × 0.97 = 252.20.
        out.insert(Row("PRODUCT")
                       .text("PROD_ID", p.id)
                       .text("PROD_NAME", p.name)
                       .text("PROD_BARCODE", p.barcode)
                       .money("PSALE_PRICE", p.salePrice)
                       .real("STD_COST", c.costOn(int(i), today))
                       .quantity("BEFORE_QTY", p.openingQty)
                       .real("FIRST_COST", firstCost));
    }
}

// ------------------------------------------------------------------ documents

struct Line {
    int product;
    double qty;
    // Delivered on top of qty. It moves stock but is left out of the amount, which is qty times
    // price.
    double give = 0;       // free quantity
    double listPrice = 0;  // before discount
    double price = 0;
    std::string remark;    // Big5; empty: none
};

// A line of a till receipt. Unlike Line it has no free quantity and no remark.
struct TillLine {
    int product;
    double qty;  // negative: returned at the till
    double price;
    // When set, the line records the in-store code instead of the barcode as the code that was
    // read.
    bool scannedTempId = false;
};

// A line of a document that moves goods at cost: transfers, stock adjustments and assemblies. The
// cost is per unit, at the date of the document.
struct Movement {
    int product;
    double qty;
    double cost;
};

// Writes documents of every kind with their headers, numbers and key-in times.
class Books {
public:
    // The writer, the random numbers and the catalog are held by reference and must outlive this
    // object. It carries the document numbers, the key-in clocks and the last sale number, so one
    // Books has to write the whole script, or numbers would repeat. It knows nothing about stock:
    // the caller checks and updates that.
    Books(SqlWriter& out, Rng& rng, const Catalog& catalog, QDate today)
        : out_(out), rng_(rng), c_(catalog), today_(today) {}

    // Documents of the last days are not yet reviewed.
    const char* agree(QDate d) const { return d.daysTo(today_) > 2 ? "Y" : "N"; }

    std::string receipt(QDate d, const Party& supplier, const std::string& stockId, const std::vector<Line>& lines) {
        return supplierDocument("IN", "INSTORAGE_MASTER", "INSTORAGE_SUB", big5(u"進貨"), d, supplier, stockId, lines);
    }
    // Returned quantities are written as positive numbers; the tables and the flag are what mark
    // the goods as going back.
    std::string supplierReturn(QDate d, const Party& supplier, const std::string& stockId,
                               const std::vector<Line>& lines) {
        return supplierDocument("IB", "INSTORAGEBK_MASTER", "INSTORAGEBK_SUB", big5(u"進貨退出"), d, supplier, stockId,
                                lines);
    }
    std::string sale(QDate d, const Party& customer, const std::vector<Line>& lines) {
        return customerDocument("SA", "SAL_MASTER", "SAL_SUB", "SAL_SUB_DET", big5(u"銷貨"), d, customer, lines);
    }
    std::string customerReturn(QDate d, const Party& customer, const std::vector<Line>& lines) {
        return customerDocument("SB", "SALBK_MASTER", "SALBK_SUB", "SALBK_SUB_DET", big5(u"銷貨退回"), d, customer,
                                lines);
    }

    // One till receipt; returns its sale number.
    long long tillSale(QDate d, const Party& store, const std::vector<TillLine>& lines) {
        // Sale numbers run on across stores and days, starting at 100001. They are not restarted
        // daily like the other document numbers.
        const long long saleNo = ++lastSaleNo_;
        const std::string date = dateString(d);
        // One of two cashiers of the store, "S01-1" or "S01-2", who then appears on every line of
        // the receipt.
        const std::string cashier = store.id + strf("-%d", rng_.between(1, 2));
        int lineNo = 0;
        for (const TillLine& l : lines) {
            const Product& p = c_.products[size_t(l.product)];
            // U_PRICE is what was paid and ORG_PRICE the regular price, so a member sale shows 405
            // against 450. For a refund both the quantity and the amount come out negative.
            out_.insert(Row("POS_SUB")
                            .text("SAL_DATE", date)
                            .integer("SAL_NO", saleNo)
                            .integer("ORD_NO", ++lineNo)
                            .text("STOCK_ID", store.id)
                            .text("PROD_ID", p.id)
                            .text("CO_NAME", p.name)
                            .quantity("SAL_QTY", l.qty)
                            .money("U_PRICE", l.price)
                            .money("AMT", l.qty * l.price)
                            .text("SAL_CODE", cashier)
                            .text("BAR_CODE", p.barcode)
                            .text("V_BAR_CODE", l.scannedTempId ? p.tempId : p.barcode)
                            .integer("PAK_QTY", 1)
                            .money("ORG_PRICE", p.salePrice));
            // A combo also writes what it takes from stock, a row per part: two combos give a row
            // of 2 oolong and a row of 2 nougat. Date and sale number are the link to the receipt.
            // For other products the list is empty and nothing is written.
            for (const Part& part : comboParts(l.product))
                out_.insert(Row("POS_SUB_DET")
                                .text("D_PROD_ID", c_.products[size_t(part.product)].id)
                                .text("SAL_DATE", date)
                                .integer("SAL_NO", saleNo)
                                .quantity("T_SALQTY", l.qty * part.qty));
        }
        return saleNo;
    }

    // The lines have the form of a real transfer but go to tables of their own. The caller must
    // already know whether the request will be met, since CLOSED is written once and no UPDATE
    // follows.
    std::string transferRequest(QDate d, const Party& from, const Party& to, const std::vector<Movement>& lines,
                                bool closed, const std::string& remark) {
        const std::string id = numbers_.next("MR", d);
        out_.insert(Row("MOVE_MASTER_REDY")
                        .text("MASTERBILLID", id)
                        .text("CLOSED", closed ? "Y" : "N")
                        .text("S_STOCKNAME", from.name)
                        .text("T_STOCKNAME", to.name));
        moveLines("MOVE_SUB_REDY", id, big5(u"調撥需求"), d, from, to, lines, remark);
        return id;
    }
    // Has its own MV number. The request it answers is known from the remark alone, into which the
    // caller puts the request's number.
    std::string transfer(QDate d, const Party& from, const Party& to, const std::vector<Movement>& lines,
                         const std::string& remark) {
        const std::string id = numbers_.next("MV", d);
        out_.insert(
            Row("MOVE_MASTER").text("MASTERBILLID", id).text("S_STOCKNAME", from.name).text("T_STOCKNAME", to.name));
        moveLines("MOVE_SUB", id, big5(u"調撥"), d, from, to, lines, remark);
        return id;
    }

    // Transfers from and to the sister company's shops, outside our own stock.
    std::string transferIn(QDate d, const std::vector<Movement>& lines) {
        const std::string id = numbers_.next("TI", d);
        // Drawn once and shared by the lines, which together with the number marks them as one
        // document. There is no header row for this kind, so the lines repeat the date as well.
        const std::string key = keyIn_.next(d, rng_);
        for (const Movement& m : lines)
            out_.insert(Row("TRNIN_SUB")
                            .text("MASTERBILLID", id)
                            .text("BILL_DATE", dateString(d))
                            .text("KEYINTIME", key)
                            .text("PROD_ID", c_.products[size_t(m.product)].id)
                            .quantity("QTY", m.qty)
                            .real("STD_COST", m.cost)
                            .money("AMT", m.qty * m.cost));
        return id;
    }
    std::string transferOut(QDate d, const std::vector<Movement>& lines) {
        const std::string id = numbers_.next("TO", d);
        const std::string key = keyIn_.next(d, rng_);
        // The cost goes out as V_PRICE with two decimals here, while transferIn stores it as
        // STD_COST.
        for (const Movement& m : lines)
            out_.insert(Row("TRNOUT_SUB")
                            .text("MASTERBILLID", id)
                            .text("BILL_DATE", dateString(d))
                            .text("KEYINTIME", key)
                            .text("PROD_ID", c_.products[size_t(m.product)].id)
                            .quantity("QTY", m.qty)
                            .money("V_PRICE", m.cost)
                            .money("AMT", m.qty * m.cost));
        return id;
    }

    // Movement qty is the signed difference found by the stock count.
    std::string stockAdjustment(QDate d, const std::vector<Movement>& lines) {
        const std::string id = numbers_.next("CQ", d);
        const std::string key = keyIn_.next(d, rng_);
        // A line of -2 means that two units were missing at the count.
        for (const Movement& m : lines)
            out_.insert(Row("CHGQTY_SUB")
                            .text("MASTERBILLID", id)
                            .text("BILL_DATE", dateString(d))
                            .text("KEYINTIME", key)
                            .text("PROD_ID", c_.products[size_t(m.product)].id)
                            .quantity("E_QTY", m.qty)
                            .real("STD_COST", m.cost));
        return id;
    }

    // Writes what was used up and what was made under one number and key-in time. Taking boxes
    // apart uses the same method with the two lists swapped. Just the rows of used-up goods carry
    // the flag, so it alone tells the two cases apart.
    std::string assembly(QDate d, const std::string& flag, const std::vector<Movement>& usedUp,
                         const std::vector<Movement>& madeUp) {
        const std::string id = numbers_.next("AS", d);
        const std::string key = keyIn_.next(d, rng_);
        for (const Movement& m : usedUp)
            out_.insert(Row("ASMPROD_SRCSUB")
                            .text("MASTERBILLID", id)
                            .text("BILL_DATE", dateString(d))
                            .text("FLAG", flag)
                            .text("KEYINTIME", key)
                            .text("PROD_ID", c_.products[size_t(m.product)].id)
                            .quantity("RU_QTY", m.qty)
                            .real("STD_COST", m.cost));
        for (const Movement& m : madeUp)
            out_.insert(Row("ASMPROD_TARSUB")
                            .text("MASTERBILLID", id)
                            .text("BILL_DATE", dateString(d))
                            .text("KEYINTIME", key)
                            .text("PROD_ID", c_.products[size_t(m.product)].id)
                            .quantity("QTY", m.qty)
                            .real("STD_COST", m.cost));
        return id;
    }

    // The order lines have no date column; the date is found in the document number and the key-in
    // time. A later receipt does not refer back to the order.
    std::string purchaseOrder(QDate d, const Party& supplier, const std::vector<Line>& lines) {
        const std::string id = numbers_.next("PO", d);
        const std::string key = keyIn_.next(d, rng_);
        out_.insert(Row("BUYBILL_MASTER").text("MASTERBILLID", id).text("PROVIDER_NAME", supplier.name));
        for (const Line& l : lines) {
            const Product& p = c_.products[size_t(l.product)];
            out_.insert(Row("BUYBILL_SUB")
                            .text("MASTERBILLID", id)
                            .text("KEYINTIME", key)
                            .text("PROVIDER_ID", supplier.id)
                            .text("PROD_ID", p.id)
                            .text("PROD_NAME", p.name)
                            .text("PROD_SCALE", p.scale)
                            .quantity("V_QTY", l.qty)
                            .text("V_UNIT", p.unit)
                            .money("V_PRICE", l.price)
                            .quantity("V_GIVE_QTY", l.give));
        }
        return id;
    }
    // As with purchase orders, writing one moves no goods: the simulation takes stock when the
    // sale itself is made.
    std::string salesOrder(QDate d, const Party& customer, const std::vector<Line>& lines) {
        const std::string id = numbers_.next("SO", d);
        const std::string key = keyIn_.next(d, rng_);
        out_.insert(
            Row("ORDER_MASTER").text("MASTERBILLID", id).text("CUST_ID", customer.id).text("CUST_NAME", customer.name));
        for (const Line& l : lines) {
            const Product& p = c_.products[size_t(l.product)];
            out_.insert(Row("ORDER_SUB")
                            .text("MASTERBILLID", id)
                            .text("KEYINTIME", key)
                            .text("PROD_ID", p.id)
                            .text("PROD_NAME", p.name)
                            .text("PROD_SCALE", p.scale)
                            .quantity("V_QTY", l.qty)
                            .text("V_UNIT", p.unit)
                            .money("V_PRICE", l.price)
                            .quantity("V_GIVE_QTY", l.give));
        }
        return id;
    }

private:
    // Gift boxes have parts too but yield the empty list, because they are stocked and sold as
    // goods of their own; listing their parts would take the oolong and cakes a second time. The
    // static empty vector gives the returned reference something lasting to point to.
    const std::vector<Part>& comboParts(int product) const {
        static const std::vector<Part> none;
        const Product& p = c_.products[size_t(product)];
        return p.kind == Product::Kind::Combo ? p.parts : none;
    }

    // The common body of receipts and returns, which differ in prefix, tables and flag. The number
    // is drawn first, then the key-in time, then the header and lines are written, all with the
    // same number.
    std::string supplierDocument(const char* prefix, const char* masterTable, const char* lineTable,
                                 const std::string& flag, QDate d, const Party& supplier, const std::string& stockId,
                                 const std::vector<Line>& lines) {
        const std::string id = numbers_.next(prefix, d);
        const std::string key = keyIn_.next(d, rng_);
        // Supplier accounts are settled at the end of the month.
        const QDate accounting(d.year(), d.month(), d.daysInMonth());
        out_.insert(Row(masterTable)
                        .text("MASTERBILLID", id)
                        .text("AGREE", agree(d))
                        .date("ACC_DATE", accounting)
                        .text("PROVIDER_ID", supplier.id)
                        .text("PROVIDER_NAME", supplier.name));
        for (const Line& l : lines) {
            const Product& p = c_.products[size_t(l.product)];
            // V_QTY and QTY are equal because the demo trades in single units. NET_COST is the
            // price paid and STD_COST adds the tax: 260 becomes 273.
            out_.insert(Row(lineTable)
                            .text("MASTERBILLID", id)
                            .text("STOCK_ID", stockId)
                            .text("BILL_DATE", dateString(d))
                            .text("FLAG", flag)
                            .text("KEYINTIME", key)
                            .text("PROVIDER_ID", supplier.id)
                            .text("PROD_ID", p.id)
                            .text("PROD_BARCODE", p.barcode)
                            .text("TEMPPRODID", p.tempId)
                            .text("PROD_NAME", p.name)
                            .quantity("V_QTY", l.qty)
                            .quantity("QTY", l.qty)
                            .quantity("GIVE_QTY", l.give)
                            .money("B_PRICE", l.listPrice)
                            .money("V_PRICE", l.price)
                            .money("AMT", l.qty * l.price)
                            .money("NET_COST", l.price)
                            .real("STD_COST", round2(l.price * 1.05))  // with the 5% business tax
                            .textOrNull("REMARK", l.remark));
        }
        return id;
    }

    // The common body of sales and customer returns. It has an extra table for the parts of combos
    // and, unlike the supplier side, no store or accounting date.
    std::string customerDocument(const char* prefix, const char* masterTable, const char* lineTable,
                                 const char* detailTable, const std::string& flag, QDate d, const Party& customer,
                                 const std::vector<Line>& lines) {
        const std::string id = numbers_.next(prefix, d);
        const std::string key = keyIn_.next(d, rng_);
        const std::string date = dateString(d);
        out_.insert(Row(masterTable)
                        .text("MASTERBILLID", id)
                        .text("AGREE", agree(d))
                        .text("CUST_ID", customer.id)
                        .text("CUST_NAME", customer.name));
        for (const Line& l : lines) {
            const Product& p = c_.products[size_t(l.product)];
            out_.insert(Row(lineTable)
                            .text("MASTERBILLID", id)
                            .text("BILL_DATE", date)
                            .text("FLAG", flag)
                            .text("KEYINTIME", key)
                            .text("CUST_ID", customer.id)
                            .text("PROD_ID", p.id)
                            .text("PROD_BARCODE", p.barcode)
                            .text("TEMPPRODID", p.tempId)
                            .text("PROD_NAME", p.name)
                            .quantity("V_QTY", l.qty)
                            .quantity("QTY", l.qty)
                            .quantity("GIVE_QTY", l.give)
                            .money("B_PRICE", l.listPrice)
                            .money("V_PRICE", l.price)
                            .money("AMT", l.qty * l.price)
                            .textOrNull("REMARK", l.remark));
            // Free combos use up parts as well, so they are added before multiplying: 4 sold and 1
            // free, with one oolong in each, make a row of 5.
            for (const Part& part : comboParts(l.product))
                out_.insert(Row(detailTable)
                                .text("D_PROD_ID", c_.products[size_t(part.product)].id)
                                .text("MASTERBILLID", id)
                                .text("BILL_DATE", date)
                                .text("FLAG", flag)
                                .text("KEYINTIME", key)
                                .quantity("T_SALQTY", (l.qty + l.give) * part.qty));
        }
        return id;
    }

    // The caller writes the header and passes its number. These tables get no key-in time, so
    // transfers and requests leave the day's clock and the random numbers alone.
    void moveLines(const char* table, const std::string& id, const std::string& flag, QDate d, const Party& from,
                   const Party& to, const std::vector<Movement>& lines, const std::string& remark) {
        for (const Movement& m : lines) {
            const Product& p = c_.products[size_t(m.product)];
            // Goods moved between the company's own stores are valued at cost, with no margin, in
            // each of the price and amount columns.
            out_.insert(Row(table)
                            .text("MASTERBILLID", id)
                            .text("BILL_DATE", dateString(d))
                            .text("FLAG", flag)
                            .text("S_STOCKID", from.id)
                            .text("T_STOCKID", to.id)
                            .text("PROD_ID", p.id)
                            .text("PROD_BARCODE", p.barcode)
                            .text("TEMPPRODID", p.tempId)
                            .text("PROD_NAME", p.name)
                            .quantity("V_QTY", m.qty)
                            .money("B_PRICE", m.cost)
                            .money("V_PRICE", m.cost)
                            .money("AMT", m.qty * m.cost)
                            .money("A_PRICE", m.cost)
                            .money("A_AMT", m.qty * m.cost)
                            .textOrNull("REMARK", remark));
        }
    }

    SqlWriter& out_;
    Rng& rng_;
    const Catalog& c_;
    QDate today_;
    DocumentNumbers numbers_;
    KeyInClock keyIn_;
    long long lastSaleNo_ = 100000;
};

// ------------------------------------------------------------------ demo business

// Two years of a tea and pastry business, day by day. Stock is tracked so that
// no sale takes more than there is: suppliers deliver what purchase orders ask
// for when a product runs low, stores ask the head warehouse for goods every
// Monday, trade customers buy by the carton, the tills sell every day.
class DemoBusiness {
public:
    // Members are set up in the order of their declaration: books_ keeps a reference to c_, so c_
    // must stay declared before it. For the same reason a DemoBusiness must not be copied or
    // moved.
    DemoBusiness(SqlWriter& out, Rng& rng, QDate today)
        : out_(out), rng_(rng), today_(today), start_(today.addDays(-730)), c_(demoCatalog(today)),
          books_(out, rng, c_, today) {
        // Both lists run parallel to the products. A combo gets an entry too, which stays at 0
        // because available and take look at its parts.
        for (const Product& p : c_.products) {
            stock_.push_back(p.openingQty);
            onOrder_.push_back(false);
        }
    }

    void write() {
        writeMasterData(out_, c_, today_);
        out_.comment("two years of documents, day by day");
        // Both ends are included, so 731 days are simulated. They must run forwards, as each day
        // starts from the stock, orders and requests the day before left behind.
        for (QDate d = start_; d <= today_; d = d.addDays(1)) simulateDay(d);
    }

private:
    // A purchase order already written, waiting for its goods. The lines are kept so that the
    // receipt can repeat them.
    struct PendingOrder {
        QDate due;
        int supplier;
        std::vector<Line> lines;
    };
    // A store's request that is to be met the next day; its number goes into the remark of the
    // transfer.
    struct PendingRequest {
        int store;
        std::vector<Movement> lines;
        std::string id;
    };

    const Product& product(int p) const { return c_.products[size_t(p)]; }
    double cost(int p, QDate d) const { return c_.costOn(p, d); }
    std::string remarkOrNone(const std::vector<std::string>& remarks, double p) {
        // The list is drawn from just when the chance hits, so the number of random values used
        // varies, though in the same way for the same seed.
        return rng_.chance(p) ? rng_.pick(remarks) : std::string();
    }

    // How much of `wanted` the stock can give; a combo is limited by its parts.
    double available(int p, double wanted) const {
        const Product& pr = product(p);
        double can = wanted;
        if (pr.kind == Product::Kind::Combo) {
            // The scarcest part sets the limit: with 5 oolong and 3 nougat in stock, a request for
            // 4 combos gives 3. Rounding down matters when a set needs several of a part.
            for (const Part& part : pr.parts) can = std::min(can, std::floor(stock_[size_t(part.product)] / part.qty));
        } else {
            can = std::min(can, stock_[size_t(p)]);
        }
        return std::max(0.0, can);
    }
    // Does not check the stock: callers ask available first or test it themselves. A negative
    // quantity puts goods back, which is how refunds and customer returns are booked.
    void take(int p, double qty) {
        const Product& pr = product(p);
        if (pr.kind == Product::Kind::Combo)
            for (const Part& part : pr.parts) stock_[size_t(part.product)] -= qty * part.qty;
        else
            stock_[size_t(p)] -= qty;
    }

    // Draws a product with a chance in proportion to the chosen weight, by walking down the list
    // until the random number is used up. With the till weights 10, 6, 3 and so on, 12 becomes 2
    // after the oolong and -4 after the next, so index 1 is taken. The weights must not add up to
    // 0. A product of weight 0 is never picked.
    int pickByWeight(int Product::*weight) {
        int total = 0;
        for (const Product& p : c_.products) total += p.*weight;
        int r = rng_.between(0, total - 1);
        for (size_t i = 0; i < c_.products.size(); ++i) {
            r -= c_.products[i].*weight;
            if (r < 0) return int(i);
        }
        return 0;
    }
    std::vector<int> pickSeveral(int Product::*weight, int count) {
        std::vector<int> picked;
        // The products picked are all different. The limit of 20 tries ends the loop when the same
        // few heavy products keep coming up, so callers may get fewer than they asked for.
        for (int tries = 0; int(picked.size()) < count && tries < 20; ++tries) {
            const int p = pickByWeight(weight);
            if (std::find(picked.begin(), picked.end(), p) == picked.end()) picked.push_back(p);
        }
        return picked;
    }

    // One day, in an order that matters: deliveries come first so that the day's sales can use
    // them, and reorder comes last so that it sees what is left in the evening. On Sundays just
    // the tills, the fixed documents and a quarterly count take place.
    void simulateDay(QDate d) {
        const int weekday = d.dayOfWeek();
        const bool sunday = weekday == 7;
        if (!sunday) receiveDueOrders(d);
        // Runs on Sundays too: its days are counted back from today and may fall on any weekday,
        // and a skipped one would not be made up for.
        setPieces(d);
        if (!sunday) {
            if (weekday == 1) storeRequests(d);
            if (weekday == 2) fulfilRequests(d);
            if (d.day() == 15) storeToStoreTransfer(d);
            // When 1 March is a Sunday, no boxes are taken apart that year.
            if (d.month() == 3 && d.day() == 1) disassembleGiftBoxes(d);
            assembleGiftBoxes(d);
            if (rng_.chance(0.3)) tradeSale(d, rng_.between(0, int(c_.customers.size()) - 1));
            if (rng_.chance(0.025)) customerReturn(d);
            if (rng_.chance(0.012)) supplierReturn(d);
            if (rng_.chance(0.015)) sisterTransferIn(d, pickByWeight(&Product::tradeWeight));
            if (rng_.chance(0.015)) sisterTransferOut(d, pickByWeight(&Product::tradeWeight));
        }
        tillDay(d);
        // Comes after the tills, so the differences are applied to the stock at the close of the
        // last day of March, June, September and December.
        if (d.day() == d.daysInMonth() && d.month() % 3 == 0) stockCount(d);
        if (!sunday) reorder(d);
    }

    // Documents that every tab should find for A0001 within the two years,
    // whatever the dice said, and the open orders of the last days.
    void setPieces(QDate d) {
        const qint64 ago = d.daysTo(today_);
        const Party& tea = c_.suppliers[0];
        if (ago == 200) {
            // A farmer who is not in the supplier list: the line is in the
            // ledger but not on the receiving tab, which joins the suppliers.
            const Party farmer{"P099", big5(u"山城茶農")};
            // Bought outside the usual terms, at 10 below the regular supplier's price of that
            // day.
            const double price = cost(Oolong, d) - 10;
            books_.receipt(d, farmer, "W01", {{Oolong, 24, 0, price, price, big5(u"臨時調貨，現金付訖")}});
            stock_[Oolong] += 24;
        }
        if (ago == 150) sisterTransferIn(d, Oolong);
        // Skipped unless both tins are there, because the stock must not go below zero.
        if (ago == 120 && available(Oolong, 2) == 2) {
            const double price = cost(Oolong, d);
            books_.supplierReturn(d, tea, "W01", {{Oolong, 2, 0, price, price, big5(u"罐身凹損")}});
            take(Oolong, 2);
        }
        if (ago == 60) {
            const Party& customer = c_.customers[0];
            std::vector<Line> lines;
            for (int p : {int(Combo), int(Oolong)}) {
                const double price = c_.tradePrice(p);
                lines.push_back({p, p == Combo ? 2.0 : 1.0, 0, price, price, big5(u"外盒破損")});
            }
            books_.customerReturn(d, customer, lines);
            // Books the return by hand: two combos hold two oolong and two nougat, and one more
            // oolong comes back on its own, which makes 3 and 2.
            stock_[Oolong] += 3;
            stock_[Nougat] += 2;
        }
        if (ago == 45) sisterTransferOut(d, Oolong);
        // Naming the products replaces the random pick. Both lines draw on the oolong, the combo
        // first, and each is still limited to what is in stock.
        if (ago == 30) tradeSale(d, 2, {Combo, Oolong});
        // Open orders from yesterday and today have no sale yet, so no stock is set aside for
        // them.
        if (ago == 1) openSalesOrder(d, 1, {{Oolong, 24}, {GiftBox, 6}});
        if (ago == 0) {
            openSalesOrder(d, 2, {{Oolong, 48}, {PineappleCake, 24}});
            const double price = cost(Oolong, d);
            // 72 tins and 3 free, one for every 24. The order goes straight to the books without
            // an entry in pending_ or onOrder_, so the reorder later that day works as if it did
            // not exist.
            books_.purchaseOrder(d, tea, {{Oolong, 72, 3, price, price, {}}});
        }
    }

    // Turns every purchase order that is due into a receipt at the head warehouse. The iterator
    // moves on in the loop body, not in the for line, because erase already returns the next
    // entry.
    void receiveDueOrders(QDate d) {
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->due > d) {
                ++it;
                continue;
            }
            // A copy, so that price and remark can be changed for the receipt. The order itself
            // was written on the day it was placed and keeps the undiscounted price.
            std::vector<Line> lines = it->lines;
            for (Line& l : lines) {
                // The list price stays, so the receipt shows both: 96 boxes of pineapple cakes at
                // 190 are charged at 186.20.
                if (l.qty >= 96) l.price = round2(l.listPrice * 0.98);  // volume discount
                l.remark = remarkOrNone({big5(u"月結60天"), big5(u"含運費"), big5(u"效期兩年")}, 0.15);
                // Free units are stock like the paid ones: an order of 72 with 3 free adds 75.
                stock_[size_t(l.product)] += l.qty + l.give;
                // From now on reorder may ask for this product again.
                onOrder_[size_t(l.product)] = false;
            }
            books_.receipt(d, c_.suppliers[size_t(it->supplier)], "W01", lines);
            it = pending_.erase(it);
        }
    }

    // Orders whatever has run low, with one purchase order per supplier. The map keeps the
    // suppliers sorted by index, so the orders come out in the same sequence on each run.
    void reorder(QDate d) {
        std::map<int, std::vector<Line>> bySupplier;
        for (size_t i = 0; i < c_.products.size(); ++i) {
            const Product& p = c_.products[i];
            // Three reasons to leave a product alone: nobody supplies it, an order is already on
            // its way, or the stock has not fallen below the order point. Without the second one,
            // a low product would be ordered again every day until the goods arrived.
            if (p.supplier < 0 || onOrder_[i] || stock_[i] >= p.orderPoint) continue;
            const double price = cost(int(i), d);
            // Tea and pastry suppliers add one free for every 24.
            const double give = p.tradePack == 6 && p.orderQty >= 72 ? p.orderQty / 24 : 0;
            // The free quantity is a whole-number division: an order of 72 brings 3 and one of 96
            // brings 4.
            bySupplier[p.supplier].push_back({int(i), double(p.orderQty), give, price, price, {}});
            onOrder_[i] = true;
        }
        for (auto& [supplier, lines] : bySupplier) {
            books_.purchaseOrder(d, c_.suppliers[size_t(supplier)], lines);
            // Nothing is received on Sundays, so such a date moves to Monday: an order placed on
            // Friday for two days later arrives after three.
            QDate due = d.addDays(rng_.between(2, 4));
            if (due.dayOfWeek() == 7) due = due.addDays(1);
            pending_.push_back({due, supplier, lines});  // due after today: still open
        }
    }

    void supplierReturn(QDate d) {
        const int p = pickByWeight(&Product::tradeWeight);
        const Product& pr = product(p);
        // Combos drop out for want of a supplier. As at most 3 units go back, a minimum of 5
        // leaves some for the shop.
        if (pr.supplier < 0 || stock_[size_t(p)] < 5) return;
        const double qty = rng_.between(1, 3);
        const double price = cost(p, d);
        const std::string remark = rng_.pick(std::vector<std::string>{big5(u"包裝破損"), big5(u"品質不良"),
                                                                      big5(u"到期品退回")});
        books_.supplierReturn(d, c_.suppliers[size_t(pr.supplier)], "W01", {{p, qty, 0, price, price, remark}});
        take(p, qty);
    }

    // Sells to one trade customer, with given products or, when the list is empty, one to three
    // random ones. It writes no document if nothing is in stock.
    void tradeSale(QDate d, int customer, std::vector<int> products = {}) {
        if (products.empty()) products = pickSeveral(&Product::tradeWeight, rng_.between(1, 3));
        // The hotel and the tech company get 5% off.
        const bool discount = customer == 1 || customer == 2;
        std::vector<Line> lines;
        for (int p : products) {
            const int pack = product(p).tradePack;
            // One to four packs, but no more than there is, so a low stock can give a quantity
            // that is not a multiple of the pack.
            double qty = available(p, pack * rng_.between(1, 4));
            if (qty <= 0) continue;
            double give = qty >= 24 && pack == 6 ? std::floor(qty / 12) : 0;
            // qty alone is known to be in stock, but not the free units on top. With 25 tins, a
            // sale of 24 loses its 2 free ones and is made without them.
            if (available(p, qty + give) < qty + give) give = 0;
            const double list = c_.tradePrice(p);
            // Rounded to whole dollars: the oolong's trade price of 360 becomes 342.
            const double price = discount ? std::round(list * 0.95) : list;
            lines.push_back({p, qty, give, list, price,
                             remarkOrNone({big5(u"月結30天"), big5(u"貨到收現"), big5(u"含禮品包裝")}, 0.2)});
            // Taken line by line, not at the end, because a later line may need the same goods: a
            // combo and the oolong share the tins.
            take(p, qty + give);
        }
        if (lines.empty()) return;
        const Party& who = c_.customers[size_t(customer)];
        // Larger customers order a few days ahead.
        if ((customer == 1 || customer == 2 || customer == 4) && rng_.chance(0.8))
            books_.salesOrder(d.addDays(-rng_.between(2, 5)), who, lines);
        // An order written just before has the same lines but a date 2 to 5 days back, so it shows
        // exactly what was delivered. In the first days of the run that date can lie before the
        // start of the two years.
        books_.sale(d, who, lines);
    }

    void openSalesOrder(QDate d, int customer, const std::vector<std::pair<int, double>>& wanted) {
        std::vector<Line> lines;
        for (auto [p, qty] : wanted) {
            const double price = c_.tradePrice(p);
            // Free units follow the trade rule by quantity alone: 24 brings 2, 48 brings 4 and 6
            // none.
            lines.push_back({p, qty, qty >= 24 ? std::floor(qty / 12) : 0, price, price, {}});
        }
        books_.salesOrder(d, c_.customers[size_t(customer)], lines);
    }

    void customerReturn(QDate d) {
        const int p = pickByWeight(&Product::tradeWeight);
        const double qty = rng_.between(1, 3);
        const double price = c_.tradePrice(p);
        const std::string remark =
            rng_.pick(std::vector<std::string>{big5(u"外盒破損"), big5(u"過期退回"), big5(u"客戶退貨")});
        books_.customerReturn(d, rng_.pick(c_.customers), {{p, qty, 0, price, price, remark}});
        // The minus sign puts the goods back. A returned combo goes back as its parts.
        take(p, -qty);
    }

    void sisterTransferIn(QDate d, int p) {
        // Gift boxes and combos are left out, so a draw that lands on one means no transfer that
        // day.
        if (product(p).kind != Product::Kind::Stocked) return;
        const double qty = product(p).tradePack * rng_.between(1, 2);
        books_.transferIn(d, {{p, qty, cost(p, d)}});
        stock_[size_t(p)] += qty;
    }
    void sisterTransferOut(QDate d, int p) {
        if (product(p).kind != Product::Kind::Stocked) return;
        const double qty = available(p, product(p).tradePack * rng_.between(1, 2));
        // With nothing in stock no document is written, not even an empty one.
        if (qty <= 0) return;
        books_.transferOut(d, {{p, qty, cost(p, d)}});
        take(p, qty);
    }

    // Every Monday each store asks the head warehouse for goods; the goods go
    // out on Tuesday, which closes the request.
    void storeRequests(QDate d) {
        // False when today is a Monday: the goods would go out after the last day of the script,
        // so the request is written as open and not queued.
        const bool fulfilled = d.addDays(1) <= today_;
        for (int s = 1; s < int(c_.stores.size()); ++s) {
            std::vector<int> products = pickSeveral(&Product::tillWeight, rng_.between(2, 3));
            // The first store asks for the oolong every Monday, so A0001 has requests and
            // transfers whatever was drawn.
            if (s == 1 && std::find(products.begin(), products.end(), int(Oolong)) == products.end())
                products.push_back(Oolong);
            std::vector<Movement> lines;
            for (int p : products) {
                if (product(p).kind == Product::Kind::Combo) continue;
                // Bags go out by the hundred and pots in pairs; other goods in lots of 6, 12 or
                // 18. A random number is drawn for these lots alone.
                const double qty = p == Bag ? 100 : (p == Teapot ? 2 : 6 * rng_.between(1, 3));
                lines.push_back({p, qty, cost(p, d)});
            }
            if (lines.empty()) continue;
            const std::string id =
                books_.transferRequest(d, c_.stores[0], c_.stores[size_t(s)], lines, fulfilled, big5(u"門市補貨"));
            if (fulfilled) requests_.push_back({s, lines, id});
        }
    }
    // stock_ covers the warehouse and the stores together, so goods moved between them leave it
    // unchanged. The quantities are not checked against it either.
    void fulfilRequests(QDate d) {
        for (const PendingRequest& r : requests_)
            books_.transfer(d, c_.stores[0], c_.stores[size_t(r.store)], r.lines, big5(u"依需求單") + r.id);
        // Emptied after the transfers, or the same requests would be met again the next Tuesday.
        requests_.clear();
    }
    void storeToStoreTransfer(QDate d) {
        const int p = pickByWeight(&Product::tillWeight);
        if (product(p).kind == Product::Kind::Combo) return;
        books_.transfer(d, c_.stores[2], c_.stores[3], {{p, double(rng_.between(2, 6)), cost(p, d)}},
                        big5(u"門市互調"));
    }

    void assembleGiftBoxes(QDate d) {
        const Product& box = product(GiftBox);
        if ((d.month() != 1 && d.month() != 12) || stock_[GiftBox] >= box.orderPoint) return;
        double n = 6;
        // At most six boxes a day, fewer if a part runs short: 11 tins and 20 boxes of cakes allow
        // 5, which use up 10 tins and 5 boxes of cakes. Fewer than 4 are not packed at all.
        for (const Part& part : box.parts) n = std::min(n, std::floor(stock_[size_t(part.product)] / part.qty));
        if (n < 4) return;
        std::vector<Movement> used;
        for (const Part& part : box.parts) {
            used.push_back({part.product, n * part.qty, cost(part.product, d)});
            stock_[size_t(part.product)] -= n * part.qty;
        }
        books_.assembly(d, big5(u"組合"), used, {{GiftBox, n, cost(GiftBox, d)}});
        // Last, once the parts have left stock; the oolong and cakes now count as finished boxes.
        stock_[GiftBox] += n;
    }
    // After the New Year season half of the gift boxes go back to the shelves.
    void disassembleGiftBoxes(QDate d) {
        // Rounded down: of 9 boxes, 4 are opened and return 8 tins and 4 boxes of cakes. With
        // fewer than 4 in stock nothing happens.
        const double n = std::floor(stock_[GiftBox] / 2);
        if (n < 2) return;
        std::vector<Movement> made;
        for (const Part& part : product(GiftBox).parts) {
            made.push_back({part.product, n * part.qty, cost(part.product, d)});
            stock_[size_t(part.product)] += n * part.qty;
        }
        books_.assembly(d, big5(u"拆解"), {{GiftBox, n, cost(GiftBox, d)}}, made);
        stock_[GiftBox] -= n;
    }

    void tillDay(QDate d) {
        const bool weekend = d.dayOfWeek() >= 6;
        for (size_t s = 1; s < c_.stores.size(); ++s) {
            // Up to two receipts per store on weekdays, one to three on Saturday and Sunday. Store
            // 0, the warehouse, has no till.
            const int receipts = rng_.between(0, 2) + (weekend ? 1 : 0);
            for (int r = 0; r < receipts; ++r) {
                std::vector<TillLine> lines;
                for (int p : pickSeveral(&Product::tillWeight, rng_.between(1, 2))) {
                    // Bags are not sold on their own here; they are added below to a receipt that
                    // already has goods.
                    if (p == Bag) continue;
                    const bool refund = product(p).kind == Product::Kind::Stocked && rng_.chance(0.01);
                    // A refund does not depend on the stock. A sale asks for two units one time in
                    // five, otherwise one, and gets 0 when the product has run out.
                    const double qty = refund ? -1 : available(p, rng_.chance(0.2) ? 2 : 1);
                    if (qty == 0) continue;
                    // A braced list is evaluated from left to right, so the price draws its random
                    // number before the scan does. With function arguments the order would be up
                    // to the compiler, and so would the script.
                    lines.push_back({p, qty, tillPrice(p), rng_.chance(0.05)});
                    take(p, qty);
                }
                if (lines.empty()) continue;
                if (rng_.chance(0.3) && available(Bag, 1) == 1) {
                    lines.push_back({Bag, 1, product(Bag).salePrice, false});
                    take(Bag, 1);
                }
                books_.tillSale(d, c_.stores[s], lines);
            }
            // Today every store has sold the house oolong at least once.
            if (d == today_ && available(Oolong, 1) == 1) {
                // The second store sells at the member price, 405 instead of 450, so that today's
                // lines show two prices.
                books_.tillSale(d, c_.stores[s], {{Oolong, 1, s == 2 ? std::round(product(Oolong).salePrice * 0.9)
                                                                     : product(Oolong).salePrice}});
                take(Oolong, 1);
            }
        }
    }
    // One line in ten is sold at the 10% member price.
    double tillPrice(int p) {
        const double price = product(p).salePrice;
        return rng_.chance(0.1) ? std::round(price * 0.9) : price;
    }

    // Quarterly stock count: small differences, A0001 always counted.
    void stockCount(QDate d) {
        // Up to three different products, possibly with combos among them, which have no stock to
        // count and are passed over below.
        std::vector<int> counted = pickSeveral(&Product::tradeWeight, 3);
        if (std::find(counted.begin(), counted.end(), int(Oolong)) == counted.end()) counted.push_back(Oolong);
        std::vector<Movement> lines;
        for (int p : counted) {
            if (product(p).kind == Product::Kind::Combo) continue;
            // -1 is listed twice to make it the likeliest result: half the counts miss one unit, a
            // quarter miss two and a quarter find one too many.
            const double diff = rng_.pick(std::vector<double>{-2, -1, -1, 1});
            // A loss larger than the stock is left out, as the quantity must not turn negative.
            if (stock_[size_t(p)] + diff < 0) continue;
            lines.push_back({p, diff, cost(p, d)});
            stock_[size_t(p)] += diff;
        }
        if (!lines.empty()) books_.stockAdjustment(d, lines);
    }

    SqlWriter& out_;
    Rng& rng_;
    const QDate today_;
    const QDate start_;
    const Catalog c_;
    Books books_;
    // Units in the whole company by product index, not per store. Changed by the same amount
    // whenever a document moves goods in or out.
    std::vector<double> stock_;
    // True from the purchase order until its receipt.
    std::vector<bool> onOrder_;
    std::vector<PendingOrder> pending_;
    std::vector<PendingRequest> requests_;
};

// ------------------------------------------------------------------ bench

// One product, B0001, with about `lines` stock movements over ten years:
// three in ten each on receipts, sales documents and till lines, the rest
// spread over the other movement tables. Receipts and sales documents carry
// six lines each, so there are about lines/10 of them. Every day has till lines
// when lines is large enough (about 12 000 and up), so the yearly tab shows
// every day. B0002, a pack of two B0001, brings the detail lines.
class Bench {
public:
    // The extra day makes the span exactly ten years with both ends included: up to 2024/03/15 it
    // starts on 2014/03/16 and has 3653 days. The members depend on each other in this order,
    // start_ first, then days_ and c_, then books_, so their declarations must keep it.
    Bench(SqlWriter& out, Rng& rng, QDate today, int lines)
        : out_(out), rng_(rng), today_(today), start_(today.addYears(-10).addDays(1)),
          days_(int(start_.daysTo(today) + 1)), lines_(lines), c_(benchCatalog(start_)),
          books_(out, rng, c_, today) {}

    // Goes kind by kind, not day by day, and keeps no stock, so quantities are not checked against
    // what is there. The shares of B0001 lines add up to 1000 thousandths: 630 for receipts, sales
    // and their returns, 300 at the tills, 25 through packs and 45 in the other movements. The
    // last step, orders and transfers between own stores, comes on top.
    void write() {
        writeMasterData(out_, c_, today_);
        out_.comment("bench: movements of B0001");
        receiptsAndReturns();
        salesAndReturns();
        tills();
        otherMovements();
        ordersAndTransfers();
    }

private:
    static constexpr int kItem = 0, kPack = 1;

    // Static because it is called while the object is still being set up.
    static Catalog benchCatalog(QDate start) {
        Catalog c;
        addParties(c);
        c.firstYear = start.year();
        Product item = stocked(1, u"效能測試茶葉", u"300g/包", u"包", 300, 150, 100, 0, 0, 0, 1, 1);
        // Replaces just the id; the codes remain those made from the number, so they equal the
        // codes of the demo's first product.
        item.id = "B0001";
        Product pack = stocked(2, u"效能測試雙包組", u"兩包裝", u"組", 560, 0, 0, -1, 0, 0, 1, 1);
        pack.id = "B0002";
        pack.kind = Product::Kind::Combo;
        pack.parts = {{kItem, 2}};
        c.products = {item, pack};
        return c;
    }

    // A share of the lines, in thousandths, at least one.
    int share(int perMille) const { return std::max(1, int((long long)lines_ * perMille / 1000)); }
    // The i-th of n dates spread evenly over the ten years, oldest first.
    QDate spread(int i, int n) const { return start_.addDays((long long)i * days_ / n); }
    // Splits `count` lines into documents of about `perDocument`; calls
    // f(date, first line, line count) per document.
    template <class F>
    void documents(int count, int perDocument, F f) {
        const int docs = std::max(1, count / perDocument);
        for (int k = 0; k < docs; ++k) {
            // Both bounds are rounded down from the same formula, so each document starts where
            // the last one ended and no line is lost: 20 lines in 3 documents give 6, 7 and 7. The
            // wide type keeps the product from overflowing with large counts.
            const int from = int((long long)k * count / docs), to = int((long long)(k + 1) * count / docs);
            f(spread(k, docs), from, to - from);
        }
    }
    double cost(QDate d) const { return c_.costOn(kItem, d); }

    void receiptsAndReturns() {
        // Receipt lines of 12 to 60 units, in dozens; those of 48 and 60 come with 2 free. The
        // supplier is drawn per document.
        documents(share(300), 6, [&](QDate d, int, int n) {
            std::vector<Line> lines;
            for (int i = 0; i < n; ++i) {
                const double qty = 12 * rng_.between(1, 5);
                lines.push_back({kItem, qty, qty >= 48 ? 2.0 : 0.0, cost(d), cost(d), {}});
            }
            books_.receipt(d, c_.suppliers[size_t(rng_.between(0, 5))], "W01", lines);
        });
        documents(share(15), 3, [&](QDate d, int, int n) {
            std::vector<Line> lines;
            for (int i = 0; i < n; ++i) lines.push_back({kItem, double(rng_.between(1, 4)), 0, cost(d), cost(d), {}});
            books_.supplierReturn(d, c_.suppliers[size_t(rng_.between(0, 5))], "W01", lines);
        });
    }

    // Sales documents hold the B0001 lines and, spread among them, the B0002
    // packs whose detail lines take B0001 too; returns likewise.
    void salesAndReturns() {
        const double list = c_.tradePrice(kItem), packList = c_.tradePrice(kPack);
        // Pack k belongs to the document that holds sale line k × saleLines / packs. With 20 000
        // lines in all there are 200 packs and 6000 sale lines, so a pack falls on every 30th. The
        // documents' ranges adjoin without overlap, so each pack is sold exactly once.
        const int packs = share(10), saleLines = share(300);
        documents(saleLines, 6, [&](QDate d, int from, int n) {
            std::vector<Line> lines;
            for (int i = 0; i < n; ++i)
                lines.push_back({kItem, double(rng_.between(1, 24)), rng_.chance(0.05) ? 1.0 : 0.0, list, list, {}});
            // Packs go with the documents whose lines they fall among.
            for (int k = 0; k < packs; ++k)
                if (int((long long)k * saleLines / packs) >= from && int((long long)k * saleLines / packs) < from + n)
                    lines.push_back({kPack, 1, 0, packList, packList, {}});
            books_.sale(d, c_.customers[size_t(rng_.between(0, 5))], lines);
        });
        const int returnPacks = share(5), returnLines = share(15);
        documents(returnLines, 3, [&](QDate d, int from, int n) {
            std::vector<Line> lines;
            for (int i = 0; i < n; ++i) lines.push_back({kItem, double(rng_.between(1, 3)), 0, list, list, {}});
            for (int k = 0; k < returnPacks; ++k) {
                // Places the packs among the returns by the same rule as for the sales.
                const int at = int((long long)k * returnLines / returnPacks);
                if (at >= from && at < from + n) lines.push_back({kPack, 1, 0, packList, packList, {}});
            }
            books_.customerReturn(d, c_.customers[size_t(rng_.between(0, 5))], lines);
        });
    }

    // Till lines, newest first so that today always has some; one store a day
    // in turn.
    void tills() {
        const int count = share(300), packs = share(10);
        const double price = c_.products[kItem].salePrice;
        // One list per day, with index 0 for the oldest day and days_ - 1 for today. Collecting
        // first and writing afterwards lets the lines be dealt out from today backwards and still
        // be written oldest first.
        std::vector<std::vector<TillLine>> byDay(static_cast<size_t>(days_));
        for (int k = 0; k < count; ++k) {
            const int ago = int((long long)k * days_ / count);
            byDay[size_t(days_ - 1 - ago)].push_back({kItem, double(rng_.between(1, 3)),
                                                       rng_.chance(0.1) ? std::round(price * 0.9) : price});
        }
        for (int k = 0; k < packs; ++k) {
            const int ago = int((long long)k * days_ / packs);
            byDay[size_t(days_ - 1 - ago)].push_back({kPack, 1, c_.products[kPack].salePrice});
        }
        // In date order, so that the sale numbers rise with the dates. The stores take turns from
        // index 1 to 3, leaving out the warehouse, and each line becomes a receipt of its own.
        for (int day = 0; day < days_; ++day) {
            const Party& store = c_.stores[size_t(1 + day % 3)];
            for (const TillLine& line : byDay[size_t(day)]) books_.tillSale(start_.addDays(day), store, {line});
        }
    }

    void otherMovements() {
        // With one line per document, the share is also the number of documents.
        documents(share(10), 1, [&](QDate d, int, int) {
            books_.stockAdjustment(d, {{kItem, rng_.chance(0.7) ? -1.0 : 1.0, cost(d)}});
        });
        documents(share(10), 1, [&](QDate d, int, int) {
            books_.transferIn(d, {{kItem, double(6 * rng_.between(1, 3)), cost(d)}});
        });
        documents(share(10), 1, [&](QDate d, int, int) {
            books_.transferOut(d, {{kItem, double(6 * rng_.between(1, 3)), cost(d)}});
        });
        // One cost for the packs at all dates, today's, while the items are valued at the cost of
        // the document's date.
        const double packCost = c_.costOn(kPack, today_);
        documents(share(8), 1, [&](QDate d, int, int) {
            const double n = rng_.between(2, 10);
            // Twice as many items as packs, which has to agree with the parts in benchCatalog: 7
            // packs use up 14.
            books_.assembly(d, big5(u"組合"), {{kItem, 2 * n, cost(d)}}, {{kPack, n, packCost}});
        });
        documents(share(7), 1, [&](QDate d, int, int) {
            const double n = rng_.between(1, 5);
            books_.assembly(d, big5(u"拆解"), {{kPack, n, packCost}}, {{kItem, 2 * n, cost(d)}});
        });
    }

    void ordersAndTransfers() {
        const int count = share(5);
        documents(count, 1, [&](QDate d, int, int) {
            const double qty = 12 * rng_.between(2, 6);
            books_.purchaseOrder(d, c_.suppliers[size_t(rng_.between(0, 5))], {{kItem, qty, 0, cost(d), cost(d), {}}});
            books_.salesOrder(d, c_.customers[size_t(rng_.between(0, 5))],
                              {{kItem, double(rng_.between(6, 24)), 0, c_.tradePrice(kItem), c_.tradePrice(kItem), {}}});
            const Party& store = c_.stores[size_t(rng_.between(1, 3))];
            const std::vector<Movement> moved{{kItem, double(6 * rng_.between(1, 4)), cost(d)}};
            const bool fulfilled = d.addDays(1) <= today_;
            // The request comes first because its number goes into the transfer's remark. A
            // request dated today has no next day within the script, so it stays open and gets no
            // transfer.
            const std::string request =
                books_.transferRequest(d, c_.stores[0], store, moved, fulfilled, big5(u"門市補貨"));
            if (fulfilled) books_.transfer(d.addDays(1), c_.stores[0], store, moved, big5(u"依需求單") + request);
        });
    }

    SqlWriter& out_;
    Rng& rng_;
    const QDate today_;
    const QDate start_;
    const int days_;
    const int lines_;
    const Catalog c_;
    Books books_;
};

// ------------------------------------------------------------------ command line

struct Options {
    // Taken from the system clock, so without --today the script also depends on the day it is
    // made.
    QDate today = QDate::currentDate();
    std::uint64_t seed = 1;
    int benchLines = 0;  // 0: the demo business
};

// Prints to stderr, as stdout is meant for the script. The exit code is 0 when help was asked for
// and 2 for a wrong command line. Since it does not return, parseOptions can go on after a check
// without an else.
[[noreturn]] void usage(const char* problem) {
    if (problem) std::fprintf(stderr, "orlimar_demo_gen: %s\n", problem);
    std::fprintf(stderr, "usage: orlimar_demo_gen [--today YYYY/MM/DD] [--seed N] [--bench LINES] > demo.sql\n");
    std::exit(problem ? 2 : 0);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") usage(nullptr);
        // Checked before the value is read, so a mistyped last option is reported as unknown and
        // not as missing its value.
        if (arg != "--today" && arg != "--seed" && arg != "--bench") usage("unknown option");
        if (i + 1 >= argc) usage("an option is missing its value");
        // Moves on to the next argument, which is taken as the value whatever it looks like. When
        // an option is given twice, the later one counts.
        const std::string value = argv[++i];
        char* end = nullptr;
        if (arg == "--today") {
            o.today = QDate::fromString(QString::fromStdString(value), QStringLiteral("yyyy/MM/dd"));
            // The length check demands the leading zeros: 2024/3/5 is refused, 2024/03/05
            // accepted.
            if (value.size() != 10 || !o.today.isValid()) usage("--today wants a date YYYY/MM/DD");
        } else if (arg == "--seed") {
            o.seed = std::strtoull(value.c_str(), &end, 10);
            // The end pointer stops at the first character that is not part of the number, so
            // "12x" is refused. An empty value has to be tested apart, because there the pointer
            // is at the end as well.
            if (value.empty() || *end != '\0') usage("--seed wants a whole number");
        } else if (arg == "--bench") {
            const long n = std::strtol(value.c_str(), &end, 10);
            // The upper limit of 100 million lets the value fit an int. The lower one keeps 0 free
            // to mean the demo business.
            if (value.empty() || *end != '\0' || n < 1 || n > 100000000) usage("--bench wants a number of lines");
            o.benchLines = int(n);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    try {
        SqlWriter out;
        Rng rng(options.seed);
        if (options.benchLines > 0)
            Bench(out, rng, options.today, options.benchLines).write();
        else
            DemoBusiness(out, rng, options.today).write();
        // Reached just when all documents were written. After an error there is no COMMIT, though
        // pieces of the script may already have gone to stdout.
        out.finish();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlimar_demo_gen: %s\n", e.what());
        // Distinct from the 2 that usage returns, so a calling script can tell a failed run from a
        // wrong command line.
        return 1;
    }
    return 0;
}
