#pragma once
// The text of a CHAR or VARCHAR value as the table stores it.
//
// The connection's character set is NONE, so texts arrive as the stored
// bytes. A column declared in a multi-byte character set (BIG_5) arrives
// sized for its widest characters: CHAR(n) as 2n bytes, the server padding
// with spaces beyond the value's n characters ("Y" of CHAR(1) as "Y ").
#include <QString>

namespace db {

// Characters a column of this Firebird character set id holds per byte of
// its declared length: 1 for NONE and the single-byte sets, 2 for BIG_5.
unsigned bytesPerCharacter(unsigned characterSet);

// The value of size bytes of a text column of declaredBytes bytes in the
// character set: Big5 decoded, cut back to the column's n characters, and the
// trailing spaces beyond n Big5 bytes dropped, as a NONE column of n bytes
// stores the same text. A text of more than n bytes keeps its characters.
QString columnText(const char* data, qsizetype size, unsigned characterSet, unsigned declaredBytes);

// What a column of declaredBytes in the character set holds, counted in Big5
// bytes of single-byte characters: n.
int declaredCharacters(unsigned characterSet, unsigned declaredBytes);

}  // namespace db
