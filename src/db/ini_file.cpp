#include "db/ini_file.h"

#include "db/big5.h"

#include <QFile>

namespace db {
namespace {

QString unquote(QString v) {
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        return v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

IniFile IniFile::parse(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    const bool utf8 = bytes.startsWith(bom);
    const QString text = utf8 ? QString::fromUtf8(bytes.mid(3)) : fromBig5(bytes);

    IniFile ini;
    Section* current = nullptr;
    for (const QString& raw : text.split(QChar('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            const QString folded = name.toCaseFolded();
            auto at = ini.byName_.constFind(folded);
            if (at == ini.byName_.constEnd()) {
                at = ini.byName_.insert(folded, ini.sections_.size());
                ini.sections_.push_back({name, {}});
            }
            current = &ini.sections_[at.value()];
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!current || eq <= 0) continue;
        current->entries.emplace_back(line.left(eq).trimmed(), unquote(line.mid(eq + 1).trimmed()));
    }
    return ini;
}

IniFile IniFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return parse(file.readAll());
}

const IniFile::Section* IniFile::find(const QString& section) const {
    const auto at = byName_.constFind(section.toCaseFolded());
    return at == byName_.constEnd() ? nullptr : &sections_[at.value()];
}

bool IniFile::hasSection(const QString& section) const { return find(section) != nullptr; }

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const Section* s = find(section);
    if (!s) return std::nullopt;
    for (const auto& [k, v] : s->entries)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

}  // namespace db
