/*
 * Turns a list of tables into one string of aligned text, CSV or JSON. The text form measures
 * every cell of a table before it writes a line, counting terminal columns rather than characters.
 * Titles fix the number of columns for text and JSON: shorter rows are filled with empty cells and
 * surplus cells are dropped, while CSV passes each row on as it is.
 */
#include "report/table_formats.h"

#include "db/csv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace report {

namespace {

// Whole block ranges stand in for the full Unicode width tables; the last two are the triangles ▲
// and ▼.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD) ||
           c == 0x25B2 || c == 0x25BC;
}

QString padded(const QString& text, int width) {
    return text + QString(std::max(0, width - displayWidth(text)), QLatin1Char(' '));
}

QJsonArray jsonRows(const TextTable& t) {
    // Titles may repeat (two columns "出庫倉"): later ones get "#2", "#3".
    QStringList keys;
    for (const QString& title : t.titles) {
        QString k = title;
        // Without distinct keys a later column would overwrite the earlier one in the object.
        // Titles A, A, A become A, A#2, A#3; testing against all keys so far also steps past a
        // title that is itself A#2.
        for (int n = 2; keys.contains(k); ++n) k = title + QStringLiteral("#%1").arg(n);
        keys << k;
    }
    QJsonArray out;
    for (const QStringList& row : t.rows) {
        QJsonObject o;
        for (int i = 0; i < keys.size(); ++i) o.insert(keys[i], row.value(i));
        out.append(o);
    }
    return out;
}

}  // namespace

int displayWidth(const QString& text) {
    int w = 0;
    // Counted by code point, so a character outside the 16-bit range is judged once and not as two
    // surrogates; 紅茶A gives 2 + 2 + 1 = 5.
    for (char32_t c : text.toUcs4()) w += isWide(c) ? 2 : 1;
    return w;
}

QString toText(const std::vector<TextTable>& tables) {
    QString out;
    for (const TextTable& t : tables) {
        if (!out.isEmpty()) out += QLatin1Char('\n');
        if (tables.size() > 1 && !t.name.isEmpty()) out += t.name + QLatin1Char('\n');
        std::vector<int> widths(size_t(t.titles.size()), 0);
        auto measure = [&](const QStringList& r) {
            for (int i = 0; i < t.titles.size(); ++i) widths[size_t(i)] = std::max(widths[size_t(i)], displayWidth(r.value(i)));
        };
        measure(t.titles);
        for (const QStringList& r : t.rows) measure(r);
        auto line = [&](const QStringList& r) {
            QString l;
            for (int i = 0; i < t.titles.size(); ++i) l += padded(r.value(i), widths[size_t(i)]) + QStringLiteral("  ");
            while (l.endsWith(QLatin1Char(' '))) l.chop(1);
            out += l + QLatin1Char('\n');
        };
        line(t.titles);
        for (const QStringList& r : t.rows) line(r);
    }
    return out;
}

QString toCsv(const std::vector<TextTable>& tables) {
    QString out;
    for (const TextTable& t : tables) {
        if (!out.isEmpty()) out += QStringLiteral("\r\n");
        out += db::csvRecord(t.titles);
        for (const QStringList& r : t.rows) out += db::csvRecord(r);
    }
    return out;
}

QJsonValue toJsonValue(const std::vector<TextTable>& tables) {
    // The shape depends on the count: one table gives a bare array, none gives an empty object.
    if (tables.size() == 1) return jsonRows(tables[0]);
    QJsonObject o;
    for (const TextTable& t : tables) o.insert(t.name, jsonRows(t));
    return o;
}

QString toJson(const std::vector<TextTable>& tables) {
    const QJsonValue value = toJsonValue(tables);
    return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson()
                                             : QJsonDocument(value.toObject()).toJson());
}

}  // namespace report
