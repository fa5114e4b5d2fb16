/*
 * Reads printed CSV or an answer's JSON back into Table values, so that tests can compare them
 * cell by cell as text. The CSV reader passes over the characters once, gathering fields into
 * records and records into groups; afterwards the first record of each group becomes its titles.
 */
#include "printed_tables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void PrintTo(const Table& t, std::ostream* out) {
    *out << "\n  [" << t.titles.join(QLatin1Char('|')).toStdString() << "]";
    for (const QStringList& r : t.rows) *out << "\n   " << r.join(QLatin1Char('|')).toStdString();
}

std::vector<Table> parseCsv(const QString& text) {
    std::vector<std::vector<QStringList>> tables(1);
    QStringList record;
    QString field;
    bool quoted = false;
    // Tells an empty line from one whose only field is empty: a line of just two quotes sets this,
    // so it becomes a record and parts no tables.
    bool lineHasText = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            lineHasText = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
            lineHasText = true;
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            // Only a CRLF outside quotes stores a record, so the last line needs one too; a lone
            // CR or LF stays in the field.
            ++i;
            if (!lineHasText && field.isEmpty()) {
                tables.emplace_back();
            } else {
                record << field;
                tables.back().push_back(record);
            }
            record.clear();
            field.clear();
            lineHasText = false;
        } else {
            field += c;
            lineHasText = true;
        }
    }
    std::vector<Table> out;
    for (const auto& records : tables) {
        Table t;
        if (!records.empty()) t.titles = records.front();
        // An empty group has no title record to skip.
        t.rows.assign(records.begin() + (records.empty() ? 0 : 1), records.end());
        out.push_back(t);
    }
    return out;
}

// Text that is no JSON object gives no tables, and a cell that is no JSON string reads as empty.
std::vector<Table> parseAnswerTables(const std::string& json) {
    std::vector<Table> out;
    const QJsonArray tables = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object().value("tables").toArray();
    for (const QJsonValue& t : tables) {
        Table table;
        for (const QJsonValue& title : t.toObject().value("titles").toArray()) table.titles << title.toString();
        for (const QJsonValue& row : t.toObject().value("rows").toArray()) {
            QStringList cells;
            for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
            table.rows.push_back(cells);
        }
        out.push_back(table);
    }
    return out;
}
