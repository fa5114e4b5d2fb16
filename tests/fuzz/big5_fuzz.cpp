// Big5 conversion on arbitrary bytes and arbitrary UTF-16: every text of the
// database and every key the user types goes through it. Built by
// tests/fuzz/CMakeLists.txt.
#include "db/big5.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

namespace {

// The laws the rest of the program leans on.
void checkText(const QString& text, qsizetype maxBytes) {
    const QByteArray big5 = db::toBig5(text);
    if (db::big5Size(text) != big5.size()) __builtin_trap();
    // Encoding and decoding again changes nothing more: a character Big5
    // cannot hold became U+FFFD the first time and stays so.
    const QString once = db::fromBig5(big5);
    if (db::fromBig5(db::toBig5(once)) != once) __builtin_trap();

    // The cut is the longest prefix that fits and never splits a surrogate pair.
    const QString cut = db::cutToBig5(text, maxBytes);
    if (!text.startsWith(cut)) __builtin_trap();
    if (db::big5Size(cut) > std::max<qsizetype>(maxBytes, 0)) __builtin_trap();
    if (!cut.isEmpty() && cut.back().isHighSurrogate() && cut.size() < text.size() &&
        text.at(cut.size()).isLowSurrogate())
        __builtin_trap();
    if (cut.size() < text.size()) {
        qsizetype next = cut.size() + 1;
        if (text.at(cut.size()).isHighSurrogate() && next < text.size() && text.at(next).isLowSurrogate()) ++next;
        if (db::big5Size(text.left(next)) <= maxBytes) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes give the cut's width (signed: a negative one cuts to nothing).
    const qsizetype maxBytes = qsizetype(int16_t(uint16_t(data[0] | (data[1] << 8))));
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    const qsizetype n = qsizetype(size - 2);

    // The bytes as Big5 from the database: never more characters than bytes.
    const QString decoded = db::fromBig5(bytes, n);
    if (decoded.size() > n) __builtin_trap();
    for (QChar c : decoded)
        if (c.isSurrogate()) __builtin_trap();
    // Decoded text that holds no U+FFFD is valid Big5: it goes back to bytes
    // that decode to the same text.
    if (!decoded.contains(QChar(0xFFFD)) && db::fromBig5(db::toBig5(decoded)) != decoded) __builtin_trap();
    checkText(decoded, maxBytes);

    // The same bytes as UTF-16 units, lone surrogates and all: what a user may type.
    QString typed(n / 2, Qt::Uninitialized);
    std::memcpy(typed.data(), bytes, size_t(typed.size()) * 2);
    checkText(typed, maxBytes);
    return 0;
}
