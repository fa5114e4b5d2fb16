#include "db/column_text.h"

#include "db/big5.h"

namespace db {

unsigned bytesPerCharacter(unsigned characterSet) {
    // Firebird's ids of its multi-byte character sets. Their texts decode as
    // Big5 like any other here, but they are sized the same way.
    switch (characterSet & 0xFF) {
    case 3: return 3;   // UNICODE_FSS
    case 4: return 4;   // UTF8
    case 5:             // SJIS_0208
    case 6:             // EUCJ_0208
    case 44:            // KSC_5601
    case 56:            // BIG_5
    case 57:            // GB_2312
    case 67:            // GBK
    case 68: return 2;  // CP943C
    case 69: return 4;  // GB18030
    default: return 1;
    }
}

int declaredCharacters(unsigned characterSet, unsigned declaredBytes) {
    return int(declaredBytes / bytesPerCharacter(characterSet));
}

QString columnText(const char* data, qsizetype size, unsigned characterSet, unsigned declaredBytes) {
    QString text = fromBig5(data, size);
    const unsigned perCharacter = bytesPerCharacter(characterSet);
    if (perCharacter == 1) return text;
    // Decoded Big5 is one UTF-16 unit per character.
    const qsizetype n = qsizetype(declaredBytes / perCharacter);
    if (text.size() > n) text.truncate(n);
    qsizetype end = text.size();
    qsizetype bytes = big5Size(text);
    while (end > 0 && bytes > n && text.at(end - 1) == QLatin1Char(' ')) {
        --end;
        --bytes;
    }
    text.truncate(end);
    return text;
}

}  // namespace db
