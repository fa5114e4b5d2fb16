// The settings-file reader on arbitrary bytes: Halvern.ini and connections.ini
// come from whoever last edited them. Built by tests/fuzz/CMakeLists.txt.
#include "db/ini_file.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// The entries the program reads, plus names that a mutated file may well hold.
const char* const kSections[] = {"Quenlo", "privite", "QUENLO", "", "["};
const char* const kKeys[] = {"Database", "User_Name", "Password", "RoleName", "SQLDialect", "COST_CTRL", "", "="};

// Windows line ends change nothing: "\r" is trimmed with the other spaces.
// In a UTF-16 file the line end is a two-byte unit, so a CR goes in as one
// too; a lone byte would shift every character after it.
QByteArray withCrLf(const QByteArray& bytes) {
    const bool little = bytes.startsWith("\xFF\xFE");
    const bool big = !little && bytes.startsWith("\xFE\xFF");
    QByteArray out;
    out.reserve(bytes.size() * 2);
    if (little || big) {
        out.append(bytes.left(2));
        qsizetype i = 2;
        for (; i + 1 < bytes.size(); i += 2) {
            const char lo = bytes[little ? i : i + 1];
            const char hi = bytes[little ? i + 1 : i];
            if (lo == '\n' && hi == 0) out.append(little ? QByteArray("\r\0", 2) : QByteArray("\0\r", 2));
            out.append(bytes.mid(i, 2));
        }
        out.append(bytes.mid(i));  // an odd last byte, ignored by the reader
        return out;
    }
    for (char c : bytes) {
        if (c == '\n') out.append('\r');
        out.append(c);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No copy: a read past the end hits the fuzzer's own buffer.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const db::IniFile ini = db::IniFile::parse(bytes);
    const db::IniFile crlf = db::IniFile::parse(withCrLf(bytes));
    for (const char* section : kSections) {
        const QString s = QString::fromLatin1(section);
        if (ini.hasSection(s) != crlf.hasSection(s)) __builtin_trap();
        for (const char* key : kKeys) {
            const QString k = QString::fromLatin1(key);
            const auto value = ini.value(s, k);
            if (value != crlf.value(s, k)) __builtin_trap();
            if (value && !ini.hasSection(s)) __builtin_trap();
        }
    }
    return 0;
}
