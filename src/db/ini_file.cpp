/*
 * Reads a whole INI file into memory and answers lookups from it. load() fetches the bytes, and
 * parse() decodes them to text and sorts the lines into sections_, with byName_ holding each
 * section's index under its case-folded name. Both value() forms and hasSection() go through
 * find(), which folds the name the same way.
 */
#include "db/ini_file.h"

#include "db/big5.h"
#include "db/bounded_file.h"
#include "db/error.h"


namespace db {
namespace {

// The quotes must be of the same kind, and a lone quote character stays. The caller trims before
// this, so spaces inside the quotes survive.
QString unquote(QString v) {
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        return v.mid(1, v.size() - 2);
    return v;
}

// Windows' INI reading takes a file that starts with a byte-order mark as
// Unicode (Notepad saves "Unicode" as UTF-16 little-endian with one); any
// other file is in the system's code page, Big5 here.
QString decodeText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    const bool little = bytes.startsWith("\xFF\xFE");
    if (little || bytes.startsWith("\xFE\xFF")) {
        QString text;
        text.reserve((bytes.size() - 2) / 2);
        // Pairs up bytes after the two-byte mark: FF FE 41 00 gives 0x0041, "A". An odd last byte
        // is dropped.
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto lo = uchar(bytes[little ? i : i + 1]);
            const auto hi = uchar(bytes[little ? i + 1 : i]);
            text.append(QChar(char16_t(hi << 8 | lo)));
        }
        return text;
    }
    return fromBig5(bytes);
}

}  // namespace

IniFile IniFile::parse(const QByteArray& bytes) {
    const QString text = decodeText(bytes);

    IniFile ini;
    Section* current = nullptr;
    for (const QString& raw : text.split(QChar('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // Without a closing bracket the rest of the line is the name; text after the bracket
            // is ignored.
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            const QString folded = name.toCaseFolded();
            auto at = ini.byName_.constFind(folded);
            if (at == ini.byName_.constEnd()) {
                at = ini.byName_.insert(folded, ini.sections_.size());
                ini.sections_.push_back({name, {}});
            }
            // A repeated header continues the earlier section, its entries following those already
            // there. The pointer is taken anew after each push_back, which may have moved the
            // sections.
            current = &ini.sections_[at.value()];
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Entries before the first section, and lines with no name before "=", are skipped. The
        // first "=" splits, so "a=b=c" gives a the value "b=c".
        if (!current || eq <= 0) continue;
        current->entries.emplace_back(line.left(eq).trimmed(), unquote(line.mid(eq + 1).trimmed()));
    }
    return ini;
}

IniFile IniFile::load(const QString& path) {
    const BoundedRead read = readBoundedFile(path);
    if (read.status == BoundedRead::Status::Unreadable)
        throw FileError(QStringLiteral("%1 cannot be read: %2").arg(path, read.problem));
    return parse(read.bytes);
}

const IniFile::Section* IniFile::find(const QString& section) const {
    const auto at = byName_.constFind(section.toCaseFolded());
    return at == byName_.constEnd() ? nullptr : &sections_[at.value()];
}

bool IniFile::hasSection(const QString& section) const { return find(section) != nullptr; }

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const Section* s = find(section);
    if (!s) return std::nullopt;
    // Entries are searched in file order, so the first of several equal keys is returned.
    for (const auto& [k, v] : s->entries)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    // A key present with an empty value yields that empty text; the fallback serves only a missing
    // section or key.
    return value(section, key).value_or(fallback);
}

}  // namespace db
