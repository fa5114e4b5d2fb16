#pragma once
// Big5 <-> Unicode for everything that crosses the database boundary.
// Texts of the ERP database are stored as Big5 bytes in character set NONE.
#include <QByteArray>
#include <QString>

namespace db {

// Bytes that are not valid Big5 become U+FFFD; never throws.
QString fromBig5(const char* data, qsizetype size);
inline QString fromBig5(const QByteArray& bytes) { return fromBig5(bytes.constData(), bytes.size()); }

// A character Big5 cannot hold becomes the byte 0xFF, which no valid Big5
// text contains: a typed key with such a character matches nothing.
QByteArray toBig5(const QString& text);
// The same bytes written at out, which has room for two per UTF-16 unit;
// returns their end.
char* writeBig5(const QString& text, char* out);

// Number of bytes the text takes in Big5 (a Chinese character takes two).
qsizetype big5Size(const QString& text);

// The longest prefix of the text that fits in maxBytes Big5 bytes, never
// splitting a character.
QString cutToBig5(const QString& text, qsizetype maxBytes);

}  // namespace db
