#pragma once
// Tables as a program printed them, read back: the report's CSV (tables
// parted by an empty line) and the inquiry server's JSON.
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>
#include <vector>

// A table as printed or as shown: its titles and rows of cell texts.
struct Table {
    QStringList titles;
    std::vector<QStringList> rows;
    bool operator==(const Table&) const = default;
};

void PrintTo(const Table& t, std::ostream* out);

// RFC 4180 records; an empty line parts two tables.
std::vector<Table> parseCsv(const QString& text);
// The "tables" of an inquiry server's answer.
std::vector<Table> parseAnswerTables(const std::string& json);
