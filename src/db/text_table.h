#pragma once
// Cells as texts: the titles, then the rows under them. What leaves the
// program as a copy, a file or a report is one of these.
#include <QString>
#include <QStringList>

#include <vector>

namespace db {

struct TextTable {
    QString name;  // what the table is, when a result has more than one
    QStringList titles;
    std::vector<QStringList> rows;
    bool operator==(const TextTable&) const = default;
};

}  // namespace db
