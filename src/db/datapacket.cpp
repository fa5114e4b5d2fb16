/*
 * Turns a data packet, in binary or XML form, into a DataPacket of field definitions and rows of
 * text values. readDataPacketFile fetches the bytes, readDataPacket picks the form from their
 * content, and a reader object then walks the input once, fields before rows, because the fields
 * decide how a value is decoded. Both readers share the status checks, the change log and the
 * date, time and number texts. Rows that are not current are decoded too, since a later modified
 * row may take values from them. Format errors are thrown as FileError, to which
 * readDataPacketFile adds the file name.
 */
#include "db/datapacket.h"

#include "db/big5.h"
#include "db/bounded_file.h"
#include "db/format.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>

namespace db {
namespace {

using Row = std::vector<std::optional<QString>>;

// Being noreturn, it lets functions and lambdas that must give a value end in a call to it without
// a return statement.
[[noreturn]] void fail(const QString& message) { throw FileError(message); }

// Record status bits of the change log. A record is current unless it is an
// original that a later record replaces, a deleted one or an unused slot.
constexpr int kStatusOriginal = 0x01;
constexpr int kStatusDeleted = 0x02;
constexpr int kStatusInserted = 0x04;
constexpr int kStatusModified = 0x08;
constexpr int kStatusUnused = 0x20;
constexpr int kStatusDetailChanged = 0x40;
// Together these make 0x6F, so checkStatus refuses a status byte with 0x10 or 0x80 set.
constexpr int kKnownStatusBits = kStatusOriginal | kStatusDeleted | kStatusInserted | kStatusModified |
                                 kStatusUnused | kStatusDetailChanged;

// The inserted, modified and detail-changed bits do not hide a record: 0x08 is current, while 0x09
// is not, because the original bit decides.
bool isCurrent(int status) { return (status & (kStatusOriginal | kStatusDeleted | kStatusUnused)) == 0; }

// recordNo counts from 0, the message from 1.
void checkStatus(int status, const char* record, qsizetype recordNo) {
    if (status & ~kKnownStatusBits)
        fail(QStringLiteral("%1 %2 has an unknown status 0x%3")
                 .arg(QLatin1String(record))
                 .arg(recordNo + 1)
                 .arg(status, 2, 16, QLatin1Char('0')));
}

// A modified record may leave fields out as "unchanged": they keep the value
// of the original record that precedes it in the change log.
class ChangeLog {
public:
    // Null comes back when the status lacks the modified bit, when no original was seen yet, and
    // when the original itself held null; callers cannot tell these apart.
    std::optional<QString> unchangedValue(int status, size_t field) const {
        if ((status & kStatusModified) && original_ && field < original_->size()) return (*original_)[field];
        return std::nullopt;
    }
    // To be called once per record, after its values are filled in. Only an original replaces the
    // stored row, so two modified records after the same original both take their unchanged fields
    // from that original, not from each other.
    void recordDone(int status, const Row& row) {
        if (status & kStatusOriginal) original_ = row;
    }

private:
    std::optional<Row> original_;
};

// Days are counted with 0001-01-01 as day 1, in the proleptic Gregorian calendar.
constexpr qint64 kJulianDayBeforeDayOne = 1721425;
constexpr qint64 kLastDay = 3652059;  // 9999-12-31
constexpr qint64 kMsPerDay = 86400000;

// Zero padding to a fixed width makes text order equal to date order for the years 1 to 9999.
QString dateText(const QDate& d) {
    return QString::asprintf("%04d/%02d/%02d", d.year(), d.month(), d.day());
}

QString timeText(int hour, int minute, int second) {
    return QString::asprintf("%02d:%02d:%02d", hour, minute, second);
}

// Milliseconds are cut off, not rounded: 3723999 gives s = 3723 and so 01:02:03. The caller has to
// keep the value within one day, as the hour is not wrapped.
QString timeText(qint64 msOfDay) {
    const qint64 s = msOfDay / 1000;
    return timeText(int(s / 3600), int(s / 60 % 60), int(s % 60));
}

// Day 1 is 0001-01-01 and day 730120 is Julian day 2451545, 2000-01-01. Zero and negative numbers
// give nullopt, which the caller turns into an error.
std::optional<QDate> dateFromDayNumber(qint64 day) {
    if (day < 1 || day > kLastDay) return std::nullopt;
    return QDate::fromJulianDay(kJulianDayBeforeDayOne + day);
}

// A big file of tiny XML rows could otherwise ask for far more memory than it
// holds bytes (each empty row still gives one value per field).
void checkValueCount(qint64 rows, qint64 fields, qint64 fileSize) {
    // Small files get a floor of 1048576 values; above 262144 bytes the limit grows by four values
    // per byte.
    const qint64 limit = std::max<qint64>(qint64(1) << 20, fileSize * 4);
    // The limit is divided instead of multiplying rows by fields, so no product can overflow. With
    // the floor and 100 fields, 10485 rows pass and row 10486 fails. A table without fields
    // passes.
    if (fields > 0 && rows > limit / fields)
        fail(QStringLiteral("the table is too large for a file of %1 bytes (%2 rows of %3 fields)")
                 .arg(fileSize)
                 .arg(rows)
                 .arg(fields));
}

// ---------------------------------------------------------------- XML form

class XmlPacketReader {
public:
    // The parser gets a copy that begins at start, so the line and column of its errors count from
    // there, while the value limit uses the size of the whole file.
    XmlPacketReader(const QByteArray& bytes, qsizetype start) : xml_(bytes.mid(start)), fileSize_(bytes.size()) {}

    DataPacket read() {
        bool sawRoot = false;
        // readPacketElement consumes the root up to its end tag, so another start element met in
        // this loop stands outside the first root.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.tokenType() != QXmlStreamReader::StartElement) continue;
            if (xml_.name() != u"DATAPACKET")
                fail(QStringLiteral("the XML root element is <%1>, not <DATAPACKET>").arg(xml_.name()));
            if (sawRoot) fail(QStringLiteral("the XML has more than one root element"));
            sawRoot = true;
            readPacketElement();
        }
        // The nested loops simply stop when the parser fails, so this check is what catches a file
        // broken in the middle of its rows. Without it the rows read so far would be returned as
        // if they were the whole table.
        if (xml_.hasError())
            fail(QStringLiteral("the XML is not well-formed: %1 (line %2, column %3)")
                     .arg(xml_.errorString())
                     .arg(xml_.lineNumber())
                     .arg(xml_.columnNumber()));
        if (!sawRoot) fail(QStringLiteral("the XML has no <DATAPACKET> element"));
        if (!sawMetadata_) fail(QStringLiteral("the data packet has no <METADATA> element"));
        // The move empties packet_, so a reader serves for a single read().
        return std::move(packet_);
    }

private:
    void readPacketElement() {
        // Each branch has to consume its element up to the end tag. readNextStartElement returns
        // false at the next unmatched end tag, so a child left half read would end this loop too
        // early.
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"METADATA") {
                if (sawMetadata_) fail(QStringLiteral("the data packet has more than one <METADATA> element"));
                sawMetadata_ = true;
                readMetadata();
            } else if (xml_.name() == u"ROWDATA") {
                // Rows find their columns through fieldByName_, which is filled from the metadata;
                // read earlier, every attribute would be unknown and its value dropped.
                if (!sawMetadata_) fail(QStringLiteral("<ROWDATA> comes before <METADATA>"));
                if (sawRowData_) fail(QStringLiteral("the data packet has more than one <ROWDATA> element"));
                sawRowData_ = true;
                readRowData();
            } else {
                xml_.skipCurrentElement();
            }
        }
    }

    void readMetadata() {
        while (xml_.readNextStartElement()) {
            // Only the first <FIELDS> counts. A second one is skipped, whereas a second <METADATA>
            // is an error.
            if (xml_.name() == u"FIELDS" && !sawFields_) {
                sawFields_ = true;
                readFields();
            } else {
                xml_.skipCurrentElement();  // PARAMS: packet properties, not needed
            }
        }
    }

    void readFields() {
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"FIELD") {
                xml_.skipCurrentElement();
                continue;
            }
            // Fetched before the parser moves on, as the attributes belong to the current start
            // element.
            const QXmlStreamAttributes attributes = xml_.attributes();
            const int number = int(packet_.fields.size()) + 1;
            PacketField field;
            field.name = attributes.value(QLatin1String("attrname")).toString();
            if (field.name.isEmpty())
                fail(QStringLiteral("field %1 has no name (attribute attrname, line %2)").arg(number).arg(xml_.lineNumber()));
            if (!attributes.hasAttribute(QLatin1String("fieldtype")))
                fail(QStringLiteral("field \"%1\" has no type (attribute fieldtype)").arg(field.name));
            field.type = attributes.value(QLatin1String("fieldtype")).toString();
            // WIDTH is optional: without it the field keeps the default of PacketField, but a
            // negative or non-numeric one fails.
            if (attributes.hasAttribute(QLatin1String("WIDTH"))) {
                bool ok = false;
                field.width = attributes.value(QLatin1String("WIDTH")).toInt(&ok);
                if (!ok || field.width < 0)
                    fail(QStringLiteral("field \"%1\" has an invalid WIDTH \"%2\"")
                             .arg(field.name, attributes.value(QLatin1String("WIDTH")).toString()));
            }
            // When a name occurs twice, the first field receives the attribute; the later one
            // stays as a column and is filled like a field that is left out. The index is the size
            // before push_back, so this line must come first.
            if (!fieldByName_.contains(field.name)) fieldByName_.insert(field.name, int(packet_.fields.size()));
            packet_.fields.push_back(std::move(field));
            xml_.skipCurrentElement();  // a nested table's own fields
        }
    }

    void readRowData() {
        const size_t fieldCount = packet_.fields.size();
        qsizetype rowNo = 0;
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"ROW") {
                xml_.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes attributes = xml_.attributes();
            int status = 0;
            if (attributes.hasAttribute(QLatin1String("RowState"))) {
                bool ok = false;
                status = attributes.value(QLatin1String("RowState")).toInt(&ok);
                if (!ok || status < 0)
                    fail(QStringLiteral("row %1 has an invalid RowState \"%2\"")
                             .arg(rowNo + 1)
                             .arg(attributes.value(QLatin1String("RowState")).toString()));
                checkStatus(status, "row", rowNo);
            }
            // Kept apart from the values because absent and empty differ: an empty string
            // attribute stays an empty string, while a missing attribute goes through the change
            // log and may become null.
            std::vector<bool> present(fieldCount, false);
            Row row(fieldCount);
            for (const QXmlStreamAttribute& attribute : attributes) {
                const auto it = fieldByName_.constFind(attribute.name().toString());
                if (it == fieldByName_.constEnd()) continue;  // RowState and the like
                const PacketField& field = packet_.fields[size_t(*it)];
                row[size_t(*it)] = valueText(field, attribute.value().toString(), rowNo);
                present[size_t(*it)] = true;
            }
            for (size_t i = 0; i < fieldCount; ++i)
                if (!present[i]) row[i] = changeLog_.unchangedValue(status, i);
            // Has to run before the row is moved away below, and for rows that are not kept as
            // well: an original is needed here, yet isCurrent rejects it.
            changeLog_.recordDone(status, row);
            if (isCurrent(status)) {
                // Counts the row about to be added, so the limit stops the table before it grows
                // past it.
                checkValueCount(qint64(packet_.rows.size()) + 1, qint64(fieldCount), fileSize_);
                packet_.rows.push_back(std::move(row));
            }
            xml_.skipCurrentElement();  // nested table rows
            // Skipped rows are counted too, so numbers in messages match the position in the file.
            ++rowNo;
        }
    }

    // The XML form writes dates as yyyymmdd, times as hh:mm:ss with
    // milliseconds appended, booleans as TRUE/FALSE; we show them as the
    // binary form's values are shown.
    static QString valueText(const PacketField& field, const QString& raw, qsizetype rowNo) {
        const QString& type = field.type;
        // The QString return type only lets bad() stand in the conditional expressions below; it
        // throws and never yields a value. The quoted text is cut to 40 characters to keep
        // messages short.
        const auto bad = [&]() -> QString {
            fail(QStringLiteral("row %1: the value \"%2\" of field \"%3\" is not a valid %4")
                     .arg(rowNo + 1)
                     .arg(raw.left(40), field.name, type));
        };
        if (type == u"i1" || type == u"i2" || type == u"i4" || type == u"i8") {
            bool ok = false;
            // Reading and printing again normalises the text, so " 007 " becomes "7". The range
            // applied is that of 64 bits for each of the four types.
            const qlonglong v = raw.trimmed().toLongLong(&ok);
            return ok ? QString::number(v) : bad();
        }
        // Separate from the signed types because the upper half of ui8, from 9223372036854775808
        // on, does not fit a qlonglong.
        if (type == u"ui1" || type == u"ui2" || type == u"ui4" || type == u"ui8") {
            bool ok = false;
            const qulonglong v = raw.trimmed().toULongLong(&ok);
            return ok ? QString::number(v) : bad();
        }
        if (type == u"r4" || type == u"r8" || type == u"fixed" || type == u"fixedFMT") {
            double v = 0;
            // The finite test stops an infinity or NaN, should parseNumber yield one, before it is
            // formatted as a number.
            if (!parseNumber(raw, v) || !std::isfinite(v)) return bad();
            return formatNumber(v);
        }
        if (type == u"boolean") {
            const QString t = raw.trimmed();
            if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1") return QStringLiteral("True");
            if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == u"0") return QStringLiteral("False");
            return bad();
        }
        if (type == u"date") {
            const auto d = parseDate(raw.trimmed());
            return d ? dateText(*d) : bad();
        }
        if (type == u"time") {
            const auto t = parseTime(raw.trimmed());
            return t ? *t : bad();
        }
        if (type == u"dateTime" || type == u"SQLdateTime") {
            // Splits at a T or a space. "20240131T10:20:30125" gives the date 20240131 and the
            // time 10:20:30125, shown as 2024/01/31 10:20:30; a date alone gets the time 00:00:00.
            static const QRegularExpression split(QStringLiteral("^([0-9/-]+)(?:[T ](.+))?$"));
            const auto m = split.match(raw.trimmed());
            if (!m.hasMatch()) return bad();
            const auto d = parseDate(m.captured(1));
            const auto t = m.hasCaptured(2) ? parseTime(m.captured(2)) : std::optional<QString>(timeText(0));
            return d && t ? dateText(*d) + QLatin1Char(' ') + *t : bad();
        }
        // Not trimmed, unlike the types above: spaces in a string belong to its value.
        return raw;  // string, string.uni, bin.hex and types not interpreted here
    }

    static std::optional<QDate> parseDate(const QString& text) {
        // The back reference demands the same separator twice: 20240131, 2024-01-31 and 2024/01/31
        // match, 2024-01/31 does not. The pattern checks only the shape; QDate then refuses a day
        // such as 20240230.
        static const QRegularExpression re(QStringLiteral("^([0-9]{4})([-/]?)([0-9]{2})\\2([0-9]{2})$"));
        const auto m = re.match(text);
        if (!m.hasMatch()) return std::nullopt;
        const QDate d(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        if (!d.isValid()) return std::nullopt;
        return d;
    }

    static std::optional<QString> parseTime(const QString& text) {
        // The fraction may follow directly or after a point or comma, and is matched but dropped.
        static const QRegularExpression re(QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2})(?:[.,]?[0-9]{1,9})?$"));
        const auto m = re.match(text);
        if (!m.hasMatch()) return std::nullopt;
        const int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
        // Refuses 24:00:00 and a leap second such as 23:59:60.
        if (h > 23 || mi > 59 || s > 59) return std::nullopt;
        return timeText(h, mi, s);
    }

    QXmlStreamReader xml_;
    qint64 fileSize_;
    DataPacket packet_;
    // Attribute name, in its exact case, to index in packet_.fields.
    QHash<QString, int> fieldByName_;
    ChangeLog changeLog_;
    bool sawMetadata_ = false;
    bool sawFields_ = false;
    bool sawRowData_ = false;
};

// ------------------------------------------------------------- binary form

constexpr char kSignature[4] = {'\x96', '\x19', '\xE0', '\xBD'};  // 0xBDE01996
// The signature (4), two skipped words (8), the field count (2), the record count (4), and a
// skipped word and size (6).
constexpr qsizetype kHeaderSize = 24;
constexpr qsizetype kMinFieldSize = 9;     // name length, size, type, attributes, property count
constexpr qsizetype kMinPropertySize = 5;  // name length, size, type

// Type word: base type in the low six bits, then these flags.
constexpr int kTypeVarying = 0x40;
constexpr int kTypeArray = 0x80;
constexpr int kBaseMask = 0x3F;

// These numbers are compared with the low six bits of the type word, so the order and the start at
// 1 must stay. Type word 0x49 is kTypeVarying plus 9, a varying kAnsiString.
enum BaseType {
    kSigned = 1, kUnsigned, kBoolean, kFloat, kBcd, kDate, kTime, kTimestamp,
    kAnsiString, kUnicodeString, kBytes, kAdt, kArray, kNestedTable, kReference
};

struct Property {
    QByteArray name;
    // Bytes of the value, of one element for an array, or of the length prefix for a varying type.
    int size = 0;
    int type = 0;
    QByteArray value;  // empty for arrays: not needed
};

// What the bytes of a value hold, when they are text.
enum class TextKind { Ansi, Unicode, Raw };

struct BinaryField {
    PacketField out;
    int base = 0;
    // For a varying field this is the width of the length prefix, not the length of the text.
    int size = 0;
    bool varying = false;
    TextKind text = TextKind::Raw;
};

class BinaryPacketReader {
public:
    // Keeps a pointer into bytes without a copy, so the caller's array must outlive the reader.
    // start may lie past 0, and positions in messages still count from the start of the array.
    BinaryPacketReader(const QByteArray& bytes, qsizetype start)
        : data_(reinterpret_cast<const uchar*>(bytes.constData())), size_(bytes.size()), pos_(start) {}

    DataPacket read() {
        section_ = Section::Header;
        need(kHeaderSize);
        // Moved without a check of its own, since need() above covers the whole header.
        pos_ += 4;       // signature
        skip(4 + 4);     // version and a constant: not needed to read the data
        const int fieldCount = int(readUInt(2));
        const quint32 recordCount = quint32(readUInt(4));
        skip(4 + 2);     // a constant and the metadata size: the fields tell their own sizes

        // Tested before anything is reserved, so a damaged count fails early: 100 fields need at
        // least 900 more bytes.
        if (qint64(fieldCount) * kMinFieldSize > left())
            fail(QStringLiteral("the file is damaged or truncated: the header declares %1 fields, more than the rest of the file can hold").arg(fieldCount));
        fields_.reserve(size_t(fieldCount));
        // readField also appends to packet_.fields, which keeps both lists the same index for
        // index.
        for (int i = 0; i < fieldCount; ++i) fields_.push_back(readField(i));

        section_ = Section::PacketProperties;
        const int propertyCount = int(readUInt(2));
        checkPropertyCount(propertyCount);
        // The values are not used, but they have to be read, as the first record starts right
        // behind them.
        for (int i = 0; i < propertyCount; ++i) readProperty();

        readRecords(recordCount);
        return std::move(packet_);
    }

private:
    qsizetype left() const { return size_ - pos_; }

    // Guards every access to data_ and keeps pos_ from passing size_, so left() is never negative.
    // With 10 bytes in the file the header needs 24, and the message says 14 more.
    void need(qint64 n) const {
        if (n > left())
            fail(QStringLiteral("the file is truncated: it ends inside %1 (at byte %2, %3 more bytes needed)")
                     .arg(where())
                     .arg(pos_)
                     .arg(n - left()));
    }
    void skip(qint64 n) {
        need(n);
        pos_ += qsizetype(n);
    }
    // The lowest byte comes first: bytes 34 12 give 0x12, then 0x1234. Built by shifts, the result
    // does not depend on the byte order of the machine.
    quint64 readUInt(int width) {
        need(width);
        quint64 v = 0;
        for (int i = width - 1; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
        pos_ += width;
        return v;
    }
    QByteArray readBytes(qint64 n) {
        need(n);
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), qsizetype(n));
        pos_ += qsizetype(n);
        return out;
    }
    // One length byte, then that many characters, so at most 255.
    QByteArray readShortString() { return readBytes(qint64(readUInt(1))); }

    void checkPropertyCount(int count) const {
        if (qint64(count) * kMinPropertySize > left())
            fail(QStringLiteral("the file is damaged or truncated: %1 properties declared in %2, more than the rest of the file can hold")
                     .arg(count)
                     .arg(where()));
    }

    Property readProperty() {
        Property p;
        p.name = readShortString();
        p.size = int(readUInt(2));
        p.type = int(readUInt(2));
        if (p.type & kTypeArray) {
            const quint32 count = quint32(readUInt(4));
            // Widened before multiplying: a 32-bit count times a 16-bit size can exceed 32 bits,
            // and a wrapped product would skip too little.
            skip(qint64(count) * p.size);
        } else if (p.size > 0) {
            // A varying value starts with its own length. With size 2 and the bytes 05 00, five
            // bytes of value follow.
            if (p.type & kTypeVarying) {
                if (p.size != 1 && p.size != 2 && p.size != 4)
                    fail(QStringLiteral("property \"%1\" of %2 has a length prefix of %3 bytes")
                             .arg(QString::fromLatin1(p.name), where())
                             .arg(p.size));
                p.value = readBytes(qint64(readUInt(p.size)));
            } else {
                p.value = readBytes(p.size);
            }
        }
        return p;
    }

    // Gives nullopt unless the property is a plain integer of 1, 2 or 4 bytes. The bytes are taken
    // as unsigned for both base types, so the result is never negative.
    static std::optional<qint64> integerProperty(const Property& p) {
        const int base = p.type & kBaseMask;
        if ((base != kSigned && base != kUnsigned) || (p.type & (kTypeArray | kTypeVarying))) return std::nullopt;
        if (p.value.size() != 1 && p.value.size() != 2 && p.value.size() != 4) return std::nullopt;
        quint32 v = 0;
        for (qsizetype i = p.value.size() - 1; i >= 0; --i) v = (v << 8) | uchar(p.value[i]);
        return qint64(v);
    }

    // Cut at the first NUL, so that a value stored with its terminator still equals "Text" or
    // "WideText" in readField.
    static QByteArray textProperty(const Property& p) {
        QByteArray v = p.value;
        const qsizetype nul = v.indexOf('\0');
        if (nul >= 0) v.truncate(nul);
        return v;
    }

    BinaryField readField(int index) {
        section_ = Section::FieldDefinition;
        fieldNo_ = index;
        // Cleared so that an error before the new name is read gives the field's number, not the
        // name of the field before it.
        fieldName_.clear();
        BinaryField f;
        f.out.name = fromBig5(readShortString());
        fieldName_ = f.out.name;
        f.size = int(readUInt(2));
        const int type = int(readUInt(2));
        skip(2);  // attributes: hidden, read-only, required, link
        const int propertyCount = int(readUInt(2));
        checkPropertyCount(propertyCount);
        std::optional<qint64> width;
        QByteArray subtype;
        // Each property has to be read to reach the next definition, though only two are used. If
        // one is repeated, the last counts.
        for (int i = 0; i < propertyCount; ++i) {
            const Property p = readProperty();
            if (p.name.compare("WIDTH", Qt::CaseInsensitive) == 0) width = integerProperty(p);
            else if (p.name.compare("SUBTYPE", Qt::CaseInsensitive) == 0) subtype = textProperty(p);
        }
        if (f.out.name.isEmpty()) fail(QStringLiteral("field %1 has no name").arg(index + 1));

        // Never returns, because failField throws; the checks below rely on that and go on without
        // an else.
        const auto unsupported = [&](const QString& what) { failField(f, type, what); };
        // Any bit above 0xFF is refused, since its effect on the layout of the values would be
        // unknown.
        if (type & ~(kBaseMask | kTypeVarying | kTypeArray)) unsupported(QStringLiteral("of an unknown type"));
        if (type & kTypeArray) unsupported(QStringLiteral("an array"));
        f.base = type & kBaseMask;
        f.varying = (type & kTypeVarying) != 0;
        const bool isText = f.base == kAnsiString || f.base == kUnicodeString || f.base == kBytes;
        if (f.varying && !isText) unsupported(QStringLiteral("a varying-length non-text field"));
        const bool intSize = f.size == 1 || f.size == 2 || f.size == 4 || f.size == 8;

        switch (f.base) {
        case kSigned:
        case kUnsigned:
            if (!intSize) unsupported(QStringLiteral("an integer of an odd size"));
            // Gives the names the XML form uses: unsigned with size 4 is "ui4", signed with size 2
            // is "i2".
            f.out.type = QStringLiteral("%1i%2").arg(QLatin1String(f.base == kUnsigned ? "u" : "")).arg(f.size);
            break;
        case kBoolean:
            if (f.size < 1 || f.size > 8) unsupported(QStringLiteral("a boolean of an odd size"));
            f.out.type = QStringLiteral("boolean");
            break;
        case kFloat:
            if (f.size != 8) unsupported(QStringLiteral("a float of an odd size"));
            f.out.type = QStringLiteral("r8");
            break;
        case kBcd:
            // bcdText reads the first two bytes without a check of its own and relies on this one.
            if (f.size < 2) unsupported(QStringLiteral("a BCD number of an odd size"));
            f.out.type = QStringLiteral("fixed");
            break;
        case kDate:
        case kTime:
            if (f.size != 4) unsupported(QStringLiteral("a date or time of an odd size"));
            f.out.type = f.base == kDate ? QStringLiteral("date") : QStringLiteral("time");
            break;
        case kTimestamp:
            if (f.size != 8) unsupported(QStringLiteral("a timestamp of an odd size"));
            f.out.type = QStringLiteral("dateTime");
            break;
        case kAnsiString:
        case kUnicodeString:
        case kBytes:
            if (f.varying && f.size != 1 && f.size != 2 && f.size != 4)
                unsupported(QStringLiteral("a text with a length prefix of an odd size"));
            f.out.type = f.base == kAnsiString ? QStringLiteral("string")
                         : f.base == kUnicodeString ? QStringLiteral("string.uni")
                                                    : QStringLiteral("bin.hex");
            f.text = f.base == kAnsiString ? TextKind::Ansi
                     : f.base == kUnicodeString ? TextKind::Unicode
                                                : TextKind::Raw;
            // Memo fields are bytes marked as text.
            if (f.base == kBytes && subtype.compare("Text", Qt::CaseInsensitive) == 0) f.text = TextKind::Ansi;
            if (f.base == kBytes && subtype.compare("WideText", Qt::CaseInsensitive) == 0) f.text = TextKind::Unicode;
            // The size of a varying field says nothing about its text, so WIDTH is used, or 0 when
            // it is missing or too large for an int. A fixed field of 20 bytes is 10 wide as
            // UTF-16, otherwise 20.
            if (f.varying) f.out.width = width && *width <= 0x7FFFFFFF ? int(*width) : 0;
            else f.out.width = f.base == kUnicodeString ? f.size / 2 : f.size;
            break;
        case kAdt:
            // failField does not return, so these cases cannot fall through to the next.
            failField(f, type, QStringLiteral("an ADT"));
        case kArray:
            failField(f, type, QStringLiteral("an array"));
        case kNestedTable:
            failField(f, type, QStringLiteral("a nested table"));
        case kReference:
            failField(f, type, QStringLiteral("a reference"));
        default:
            failField(f, type, QStringLiteral("of an unknown type"));
        }
        // Copied, not moved, because where() later takes the name from the returned field.
        packet_.fields.push_back(f.out);
        return f;
    }

    [[noreturn]] static void failField(const BinaryField& f, int type, const QString& what) {
        fail(QStringLiteral("field \"%1\" is %2, which this reader does not support (type word 0x%3, size %4)")
                 .arg(f.out.name, what)
                 .arg(type, 4, 16, QLatin1Char('0'))
                 .arg(f.size));
    }

    void readRecords(quint32 recordCount) {
        const qsizetype fieldCount = qsizetype(fields_.size());
        // Two bits per field, four fields to a byte, rounded up: 5 fields need (5 + 3) / 4 = 2
        // bytes.
        const qsizetype nullMapSize = (fieldCount + 3) / 4;
        section_ = Section::Records;
        // A record takes at least its status byte and null map, so with 5 fields and 300 bytes
        // left no more than 100 can follow. This also bounds the memory reserved below, since one
        // map byte stands for at most four values.
        if (recordCount > 0 && qint64(recordCount) > left() / (1 + nullMapSize))
            fail(QStringLiteral("the file is damaged or truncated: the header declares %1 records, more than the rest of the file can hold").arg(recordCount));
        packet_.rows.reserve(recordCount);
        ChangeLog changeLog;
        for (quint32 r = 0; r < recordCount; ++r) {
            section_ = Section::Record;
            recordNo_ = r;
            // Until a value is being read, messages name the record alone.
            fieldNo_ = -1;
            const int status = int(readUInt(1));
            checkStatus(status, "record", r);
            // The whole map is checked here because the loop below indexes it directly.
            need(nullMapSize);
            const uchar* nullMap = data_ + pos_;
            pos_ += nullMapSize;
            Row row(static_cast<size_t>(fieldCount));
            for (qsizetype i = 0; i < fieldCount; ++i) {
                // The first field has the lowest bits. Field index 5 is in byte 1, shifted by 2,
                // so a byte of 0x08 gives flag 2.
                const int flag = (nullMap[i / 4] >> ((i % 4) * 2)) & 3;
                // Only flag 0 has bytes in the file. Flags 1 and 3 match neither branch and leave
                // the value null, as the row was created.
                if (flag == 0) {
                    fieldNo_ = int(i);
                    row[size_t(i)] = readValue(fields_[size_t(i)]);
                } else if (flag == 2) {  // unchanged since the original record
                    row[size_t(i)] = changeLog.unchangedValue(status, size_t(i));
                }
            }
            changeLog.recordDone(status, row);
            if (isCurrent(status)) packet_.rows.push_back(std::move(row));
        }
    }

    // Each case must consume exactly the bytes of its value, because the next field is found only
    // by where this one ends. The sizes were limited in readField.
    QString readValue(const BinaryField& f) {
        const auto invalid = [&](const QString& what) -> QString {
            fail(QStringLiteral("%1 holds %2").arg(where(), what));
        };
        switch (f.base) {
        case kSigned: {
            // Extends the sign: for size 2 the bytes FE FF give 0xFFFE, which shifted up by 48 and
            // back down as a signed number is -2.
            const int shift = 64 - 8 * f.size;
            return QString::number(qint64(readUInt(f.size) << shift) >> shift);
        }
        case kUnsigned:
            return QString::number(readUInt(f.size));
        case kBoolean: {
            need(f.size);
            bool set = false;
            // One byte other than zero is enough for True, whichever position it has.
            for (int i = 0; i < f.size; ++i) set = set || data_[pos_ + i] != 0;
            pos_ += f.size;
            return set ? QStringLiteral("True") : QStringLiteral("False");
        }
        case kFloat: {
            const double v = readDouble();
            return std::isfinite(v) ? formatNumber(v) : invalid(QStringLiteral("a float that is not a number"));
        }
        case kBcd:
            return bcdText(readBytes(f.size));
        case kDate: {
            // The cast makes 0xFFFFFFFF the day -1, which is then refused as out of range.
            const auto d = dateFromDayNumber(qint32(readUInt(4)));
            return d ? dateText(*d) : invalid(QStringLiteral("a day number out of range"));
        }
        case kTime: {
            const qint32 ms = qint32(readUInt(4));
            return ms >= 0 && ms < kMsPerDay ? timeText(ms) : invalid(QStringLiteral("a time out of range"));
        }
        case kTimestamp: {
            const double ms = readDouble();
            // Written as a negated range so that a NaN, for which each comparison is false, is
            // refused too. The lower end is one full day, as day numbers start at 1.
            if (!(ms >= double(kMsPerDay) && ms < double(kLastDay + 1) * kMsPerDay))
                return invalid(QStringLiteral("a timestamp out of range"));
            const qint64 whole = qint64(std::floor(ms));
            // The range above guarantees a day from 1 to kLastDay, so the optional always holds a
            // date. For 730120 days plus 3723000 ms the text is 2000/01/01 01:02:03.
            return dateText(*dateFromDayNumber(whole / kMsPerDay)) + QLatin1Char(' ') + timeText(whole % kMsPerDay);
        }
        case kAnsiString:
        case kUnicodeString:
        case kBytes: {
            // A varying value has its length in front, in f.size bytes; a fixed one is f.size
            // bytes itself.
            const QByteArray bytes = f.varying ? readBytes(qint64(readUInt(f.size))) : readBytes(f.size);
            return textOf(f, bytes);
        }
        }
        return invalid(QStringLiteral("a value of an unknown type"));  // readField lets none through
    }

    QString textOf(const BinaryField& f, QByteArray bytes) const {
        switch (f.text) {
        case TextKind::Ansi: {
            if (!f.varying) {  // fixed width: padded with NULs
                // A varying text has an exact length, so there a NUL is kept as part of the value.
                const qsizetype nul = bytes.indexOf('\0');
                if (nul >= 0) bytes.truncate(nul);
            }
            return fromBig5(bytes);
        }
        case TextKind::Unicode: {
            // An odd count would leave half a character at the end, which the division by two
            // below would drop without a word.
            if (bytes.size() % 2 != 0)
                fail(QStringLiteral("%1 holds UTF-16 text of an odd byte count").arg(where()));
            QString s(bytes.size() / 2, Qt::Uninitialized);
            // Low byte first: 2D 4E becomes U+4E2D. The loop sets every character, which the
            // uninitialized string requires.
            for (qsizetype i = 0; i < s.size(); ++i)
                s[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
            if (!f.varying) {
                const qsizetype nul = s.indexOf(QChar(0));
                if (nul >= 0) s.truncate(nul);
            }
            return s;
        }
        case TextKind::Raw:
            break;
        }
        // Shown as base64, although the field type is named bin.hex: the bytes 01 02 03 become
        // AQID.
        return QString::fromLatin1(bytes.toBase64());
    }

    double readDouble() {
        // The bits are put together as an integer first and then copied, as reading data_ through
        // a double pointer would break the alignment and aliasing rules.
        const quint64 bits = readUInt(8);
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    // Precision (digits), then sign, special flag and decimal places, then
    // the digits two to a byte, high nibble first.
    QString bcdText(const QByteArray& bytes) const {
        const int precision = uchar(bytes[0]);
        // 0x80 is the sign, 0x40 the special flag, and the low six bits are the decimal places.
        const int flags = uchar(bytes[1]);
        const int places = flags & 0x3F;
        // The last test keeps the digit loop inside the value: precision 5 needs 2 + 3 bytes.
        // places must not exceed precision, or the point would be inserted at a negative position.
        if ((flags & 0x40) || precision > 64 || places > precision || 2 + (precision + 1) / 2 > bytes.size())
            fail(QStringLiteral("%1 holds a BCD number that is not understood").arg(where()));
        QString digits;
        digits.reserve(precision + 3);
        for (int i = 0; i < precision; ++i) {
            // An even index takes the high half of the byte, an odd one the low half.
            const int nibble = (uchar(bytes[2 + i / 2]) >> (i % 2 ? 0 : 4)) & 0xF;
            if (nibble > 9) fail(QStringLiteral("%1 holds a BCD number with a digit that is no digit").arg(where()));
            digits += QLatin1Char(char('0' + nibble));
        }
        // Precision 0 has no digits, and without this check only a point would remain.
        if (digits.isEmpty()) return QStringLiteral("0");
        // For the bytes 05 82 12 34 50 the digits are 12345 with 2 places, so the point goes in at
        // 3 and the sign bit makes it -123.45.
        digits.insert(precision - places, QLatin1Char('.'));
        // Must come before the minus sign, which would hide a leading point from this test.
        if (digits.startsWith(QLatin1Char('.'))) digits.prepend(QLatin1Char('0'));
        if (flags & 0x80) digits.prepend(QLatin1Char('-'));
        double v = 0;
        parseNumber(digits, v);  // digits and one point: always a number
        // Passing through a double gives the same text form as float fields and the XML form's
        // fixed values.
        return formatNumber(v);
    }

    const uchar* data_;
    qsizetype size_;
    qsizetype pos_;
    // Where the reader is, for the messages.
    enum class Section { Header, FieldDefinition, PacketProperties, Records, Record };
    // This and the three members below serve only where(), so they have to be set before a read
    // that may fail.
    Section section_ = Section::Header;
    int fieldNo_ = -1;
    QString fieldName_;
    quint32 recordNo_ = 0;
    QString where() const {
        switch (section_) {
        case Section::Header:
            return QStringLiteral("the header");
        case Section::FieldDefinition:
            return fieldName_.isEmpty() ? QStringLiteral("the definition of field %1").arg(fieldNo_ + 1)
                                        : QStringLiteral("the definition of field \"%1\"").arg(fieldName_);
        case Section::PacketProperties:
            return QStringLiteral("the packet properties");
        case Section::Records:
            return QStringLiteral("the records");
        case Section::Record:
            if (fieldNo_ < 0) return QStringLiteral("record %1").arg(recordNo_ + 1);
            return QStringLiteral("record %1, field \"%2\"").arg(recordNo_ + 1).arg(fields_[size_t(fieldNo_)].out.name);
        }
        return {};
    }
    std::vector<BinaryField> fields_;
    DataPacket packet_;
};

// -------------------------------------------------------- telling the forms

bool startsWith(const QByteArray& bytes, qsizetype at, const char* prefix, qsizetype n) {
    // The length is passed separately because some prefixes contain a NUL, at which a C string
    // would end.
    return bytes.size() - at >= n && std::memcmp(bytes.constData() + at, prefix, size_t(n)) == 0;
}

// Where the XML text starts: 0 for UTF-16 (the parser reads its byte order
// mark), after a UTF-8 byte order mark and leading white space otherwise, as
// the parser accepts no space before the XML declaration. -1: not XML.
qsizetype xmlStart(const QByteArray& bytes) {
    if (startsWith(bytes, 0, "\xFF\xFE", 2) || startsWith(bytes, 0, "\xFE\xFF", 2)) return 0;
    // UTF-16 without a byte order mark: the zero byte beside the "<" tells it.
    if (startsWith(bytes, 0, "<\0", 2) || startsWith(bytes, 0, "\0<", 2)) return 0;
    // With a UTF-8 mark and two line feeds before the "<", the result is 5. A "<" alone decides
    // for XML; another root element is refused later by the reader.
    qsizetype i = startsWith(bytes, 0, "\xEF\xBB\xBF", 3) ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    return i < bytes.size() && bytes[i] == '<' ? i : -1;
}

}  // namespace

// Ignores case, and the first of several matching fields wins; -1 means there is none.
int DataPacket::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

DataPacket readDataPacket(const QByteArray& bytes) {
    if (bytes.isEmpty()) fail(QStringLiteral("the file is empty"));
    // Tried in this order: the signature at the very start, then XML, and only then a signature
    // further in, so text that starts like XML is never searched for binary data.
    if (startsWith(bytes, 0, kSignature, 4)) return BinaryPacketReader(bytes, 0).read();
    if (const qsizetype start = xmlStart(bytes); start >= 0) return XmlPacketReader(bytes, start).read();
    // Whatever precedes the signature is passed over.
    const qsizetype at = bytes.indexOf(QByteArrayView(kSignature, 4));
    if (at >= 0) return BinaryPacketReader(bytes, at).read();
    fail(QStringLiteral("not a data packet file (neither XML nor the binary signature)"));
}

DataPacket readDataPacketFile(const QString& path) {
    // A settings table is small: the bound of every settings file.
    const QFileInfo info(path);
    // A path that ends in a slash has no file name, so messages then show the path.
    const QString name = info.fileName().isEmpty() ? path : info.fileName();
    const BoundedRead read = readBoundedFile(path);
    if (read.status == BoundedRead::Status::Absent)
        fail(QStringLiteral("%1: the file does not exist (%2)").arg(name, QDir::toNativeSeparators(info.absoluteFilePath())));
    if (read.status == BoundedRead::Status::Unreadable) fail(QStringLiteral("%1: cannot read the file (%2)").arg(name, read.problem));
    const QByteArray& bytes = read.bytes;
    try {
        return readDataPacket(bytes);
    } catch (const FileError& e) {
        // Thrown anew with the file name in front, as the readers know only bytes.
        fail(QStringLiteral("%1: %2").arg(name, e.message()));
    }
}

}  // namespace db
