#pragma once
// Reader of a saved client table ("data packet"), in its XML form or its
// binary form. The form is told by the content, never by the file name.
// Read-only: nothing here writes a file.
#include "db/error.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace db {

struct PacketField {
    QString name;
    QString type;   // as the XML form names it: "string", "i4", "r8", "date", ...
    int width = 0;  // declared width of a text or bytes field, 0 when not given
};

struct DataPacket {
    std::vector<PacketField> fields;
    // Current records only (originals kept by the change log, deleted and
    // unused records are left out), in file order, one value per field.
    // Values as text: integers in decimal, floats in the shortest general
    // form, booleans "True"/"False", dates "YYYY/MM/DD", times "hh:mm:ss",
    // timestamps "YYYY/MM/DD hh:mm:ss", bytes in base64; nullopt for null.
    std::vector<std::vector<std::optional<QString>>> rows;

    // Case-insensitive; -1 when the packet has no such field.
    int fieldIndex(const QString& name) const;
};

// Throws FileError, with a message saying what was not understood.
DataPacket readDataPacket(const QByteArray& bytes);

// As above, the message prefixed with the file's name; also throws FileError
// when the file is missing or cannot be read.
DataPacket readDataPacketFile(const QString& path);

}  // namespace db
