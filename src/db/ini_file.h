#pragma once
// Read-only INI files as the business's Windows tools write them: section and
// key names without regard to case, spaces around names and values ignored,
// one pair of surrounding quotes removed, lines beginning with ";" are comments,
// the first of repeated sections or keys wins. Texts are Big5 unless the file
// starts with a byte-order mark of UTF-8 or UTF-16 (either byte order).
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace db {

class IniFile {
public:
    static IniFile parse(const QByteArray& bytes);
    // A missing file reads as an empty one; one that is there but cannot be
    // read, or is larger than a settings file may be, throws a FileError.
    static IniFile load(const QString& path);

    bool hasSection(const QString& section) const;
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const;

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
    };
    const Section* find(const QString& section) const;
    std::vector<Section> sections_;
    // Case-folded name -> place in sections_: a file of many sections must
    // not cost a comparison with every earlier one per section.
    QHash<QString, size_t> byName_;
};

}  // namespace db
