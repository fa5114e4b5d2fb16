/*
 * Tests the reader that turns a data packet, in XML or binary form, into a list of fields and rows
 * of optional text values. Small builders assemble packets in memory: the byte helpers produce the
 * pieces, and binaryPacket and xmlPacket join them into whole files. The tests hand those bytes to
 * readDataPacket, or write them to a temporary directory for readDataPacketFile, and compare the
 * resulting rows or the FileError message. Some broken inputs are valid packets cut or overwritten
 * at known offsets, so the builders' byte layout and those offsets must change together.
 */
#include "db/datapacket.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace {

using db::DataPacket;
using db::readDataPacket;
using Cell = std::optional<QString>;
using Row = std::vector<Cell>;

// Needed for expected values with non-ASCII text, which the source holds as UTF-8 bytes.
QString u8(const char* utf8) { return QString::fromUtf8(utf8); }

// ------------------------------------------------------------------ writing
// A small writer of the binary form, just enough to build test files.

QByteArray le(quint64 v, int width) {
    // Takes the lowest byte first and drops whatever lies above width bytes: le(1000, 2) gives E8
    // 03. A negative argument is sign-extended on conversion to quint64, so its low bytes are
    // still the correct two's complement form at any width up to 8.
    QByteArray out;
    for (int i = 0; i < width; ++i) out += char((v >> (8 * i)) & 0xFF);
    return out;
}
QByteArray leDouble(double d) {
    quint64 bits;
    // Copying the bits avoids a numeric conversion; the eight bytes are the double's own
    // representation, lowest byte first.
    std::memcpy(&bits, &d, sizeof d);
    return le(bits, 8);
}
// The length is a single byte, so the text may have at most 255 bytes. Empty text gives one zero
// byte, which the nameless field case relies on.
QByteArray shortString(const QByteArray& s) { return char(s.size()) + s; }

// Type words: base type plus flags.
enum : int {
    // The low six bits hold the base type and the two flags sit above them, so kAnsi | kVarying is
    // 0x49. kVarying puts a length prefix before the data; kArrayBit puts a four-byte element
    // count there.
    kSigned = 1, kUnsigned = 2, kBoolean = 3, kFloat = 4, kBcd = 5, kDate = 6, kTime = 7, kTimestamp = 8,
    kAnsi = 9, kUnicode = 10, kBytes = 11, kNested = 14,
    kVarying = 0x40, kArrayBit = 0x80
};

// A property whose payload is already laid out (count, prefix and data as the format wants them).
QByteArray property(const QByteArray& name, int size, int type, const QByteArray& payload) {
    // Nothing checks that the payload agrees with size and type. The broken-file tests use that to
    // write properties whose lengths or counts reach past the end.
    return shortString(name) + le(size, 2) + le(type, 2) + payload;
}
QByteArray widthProperty(int width) { return property("WIDTH", 2, kUnsigned, le(width, 2)); }

// One column descriptor, in the order binaryPacket writes it except that the attributes go out
// before the property count and the properties.
struct FieldDef {
    QByteArray name;
    // For a fixed-length field this is the byte count of the value. With kVarying it is the byte
    // width of the length prefix instead, so the longest text has to come from a WIDTH property.
    int size;
    int type;
    // The defaults let the test tables give just name, size and type.
    std::vector<QByteArray> properties = {};
    int attributes = 0;
};

// flags: per field 0 = data follows, 1 = null, 2 = unchanged.
struct RecordDef {
    int status;
    std::vector<int> flags;
    // Holds bytes only for fields whose flag is 0, in field order and without separators. A flag
    // that disagrees with the data shifts every value after it.
    QByteArray data;
};

QByteArray encodeRecord(const RecordDef& r) {
    // Four fields share a byte, rounded up: 5 fields need 2 bytes, 9 need 3, and no fields need
    // none.
    QByteArray map((qsizetype(r.flags.size()) + 3) / 4, '\0');
    // Field i uses two bits of byte i / 4, lowest bits first. The flags {2, 2, 0, 2, 1} become
    // 0x8A (2 + 8 + 128) and 0x01.
    for (size_t i = 0; i < r.flags.size(); ++i) map[qsizetype(i / 4)] = char(map[qsizetype(i / 4)] | (r.flags[i] << ((i % 4) * 2)));
    return char(r.status) + map + r.data;
}

// Writes header, field descriptors, packet properties and records, in that order. Both counts come
// from the vectors and so agree with the content; tests that need a wrong count overwrite it
// afterwards.
QByteArray binaryPacket(const std::vector<FieldDef>& fields, const std::vector<RecordDef>& records,
                        const std::vector<QByteArray>& packetProperties = {}) {
    QByteArray meta;
    for (const FieldDef& f : fields) {
        // A descriptor for a field named K puts its property count 8 bytes in: 2 for the name,
        // then 2 each for size, type and attributes. The huge property count case depends on this
        // offset.
        meta += shortString(f.name) + le(f.size, 2) + le(f.type, 2) + le(f.attributes, 2) + le(f.properties.size(), 2);
        for (const QByteArray& p : f.properties) meta += p;
    }
    // The count is written even when there are no packet properties, so the smallest packet is 26
    // bytes, not 24.
    meta += le(packetProperties.size(), 2);
    for (const QByteArray& p : packetProperties) meta += p;
    // Offsets used elsewhere: the signature is at 0, the field count at 12 (two bytes) and the
    // record count at 14 (four bytes). The explicit length 4 keeps the signature independent of
    // string termination.
    QByteArray out = QByteArray("\x96\x19\xE0\xBD", 4) + le(1, 4) + le(18, 4) + le(fields.size(), 2) +
                     le(records.size(), 4) + le(3, 4);
    // At this point out holds 22 bytes; adding these 2 and the metadata gives the distance from
    // the signature to the first record. Only the low 16 bits fit in the field.
    out += le(quint64(out.size() + 2 + meta.size()) & 0xFFFF, 2);
    out += meta;
    for (const RecordDef& r : records) out += encodeRecord(r);
    return out;
}

// A file using most of the format: several types, properties, nulls and the change log.
QByteArray richBinaryPacket() {
    const std::vector<FieldDef> fields = {
        {"ID", 4, kSigned},
        {"Cost_Tax", 10, kAnsi},
        {"NAME", 1, kAnsi | kVarying, {widthProperty(30), property("ORIGIN", 2, kUnsigned | kArrayBit, le(2, 4) + le(7, 2) + le(9, 2))}},
        {"PRICE", 8, kFloat},
        {"DAY", 4, kDate},
    };
    // The bytes are Big5 on purpose, because the binary form's ANSI text is expected to be decoded
    // as such.
    const QByteArray big5Text("\xA4\xA4\xA4\xE5", 4);  // 中文
    // Lays out one complete record with no nulls. The order must match the field list above, since
    // record data carries no names or tags.
    const auto data = [&](int id, const char* tax, const QByteArray& name, double price, int day) {
        QByteArray taxBytes(tax);
        // Cost_Tax is a fixed-length field of 10 bytes, so shorter text is padded with zeros that
        // the reader must strip again.
        taxBytes.resize(10, '\0');
        return le(quint32(id), 4) + taxBytes + shortString(name) + leDouble(price) + le(quint32(day), 4);
    };
    // The third record modifies the second: only NAME has data, DAY is null, and the other three
    // fields are marked unchanged. The fourth is deleted but still has an ID to be read past. Two
    // rows should therefore come out of four records.
    return binaryPacket(fields,
                        {
                            {0, {0, 0, 0, 0, 0}, data(1, "1", big5Text, 12.5, 738900)},
                            {1, {0, 0, 0, 0, 0}, data(2, "0", "old", 1, 738901)},
                            {8, {2, 2, 0, 2, 1}, shortString("new")},
                            {2, {0, 1, 1, 1, 1}, le(3, 4)},
                        },
                        {property("LCID", 4, kUnsigned, le(1028, 4)), property("CHANGE_LOG", 4, kUnsigned | kArrayBit, le(3, 4) + QByteArray(12, '\1'))});
}

// Ends with a line break after the closing tag; the XML prefix test has to allow for it.
const char* const kExampleXml = R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0">
  <METADATA>
    <FIELDS>
      <FIELD attrname="Cost_Tax" fieldtype="string" WIDTH="10"/>
    </FIELDS>
    <PARAMS/>
  </METADATA>
  <ROWDATA>
    <ROW Cost_Tax="1"/>
  </ROWDATA>
</DATAPACKET>
)";

// The arguments are pasted in as raw bytes without escaping, so callers can supply any encoding
// but must write valid markup themselves. The declaration is replaceable for tests of other
// encodings.
QByteArray xmlPacket(const QByteArray& fields, const QByteArray& rows, const QByteArray& declaration = "<?xml version=\"1.0\" standalone=\"yes\"?>") {
    return declaration + "\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields +
           "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>\n";
}

// Turns the outcome into text so one comparison covers both failing and passing input. Exceptions
// other than FileError go through to the test framework and fail the test.
QString errorOf(const QByteArray& bytes) {
    try {
        readDataPacket(bytes);
    } catch (const db::FileError& e) {
        return e.message();
    }
    // None of the expected message parts occurs in this text, so input that is accepted by mistake
    // fails the check.
    return QStringLiteral("<no error>");
}

// ---------------------------------------------------------------- XML form

TEST(DataPacketXml, ReadsTheExampleOfTheSettingsFile) {
    const DataPacket p = readDataPacket(kExampleXml);
    ASSERT_EQ(p.fields.size(), 1u);
    EXPECT_EQ(p.fields[0].name, u"Cost_Tax");
    EXPECT_EQ(p.fields[0].type, u"string");
    EXPECT_EQ(p.fields[0].width, 10);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0], Row{QStringLiteral("1")});
    // Lookup ignores case but needs the whole name: Cost is only the beginning of a field name and
    // gives -1.
    EXPECT_EQ(p.fieldIndex(QStringLiteral("COST_TAX")), 0);
    EXPECT_EQ(p.fieldIndex(QStringLiteral("cost_tax")), 0);
    EXPECT_EQ(p.fieldIndex(QStringLiteral("Cost")), -1);
}

TEST(DataPacketXml, AbsentAttributeIsNullAndEmptyAttributeIsEmptyText) {
    const DataPacket p = readDataPacket(xmlPacket(
        R"(<FIELD attrname="A" fieldtype="string" WIDTH="5"/><FIELD attrname="B" fieldtype="i4"/>)",
        R"(<ROW A="x"/><ROW B="7"/><ROW A="" B="-3"/>)"));
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[0], (Row{QStringLiteral("x"), std::nullopt}));
    EXPECT_EQ(p.rows[1], (Row{std::nullopt, QStringLiteral("7")}));
    // Qt treats a null QString as equal to an empty one, so the difference between null and empty
    // text can only be seen through the optional.
    EXPECT_EQ(p.rows[2], (Row{QString(""), QStringLiteral("-3")}));
    EXPECT_EQ(p.fields[1].width, 0);
}

TEST(DataPacketXml, ChangeLogKeepsOnlyCurrentRows) {
    // 1 original (replaced by the 8 after it), 2 deleted, 4 inserted, 8 modified, 0x20 unused.
    const DataPacket p = readDataPacket(xmlPacket(
        R"(<FIELD attrname="K" fieldtype="i4"/><FIELD attrname="V" fieldtype="string" WIDTH="9"/>)",
        R"(<ROW K="1" V="plain"/>)"
        R"(<ROW RowState="1" K="2" V="before"/><ROW RowState="8" V="after"/>)"
        R"(<ROW RowState="2" K="3" V="gone"/>)"
        R"(<ROW RowState="4" K="4" V="added"/>)"
        R"(<ROW RowState="32" K="5" V="unused"/>)"
        R"(<ROW RowState="64" K="6" V="detail"/>)"));
    // Seven rows go in. The original, the deleted and the unused one are dropped; the modified row
    // takes the place of its original.
    ASSERT_EQ(p.rows.size(), 4u);
    EXPECT_EQ(p.rows[0], (Row{QStringLiteral("1"), QStringLiteral("plain")}));
    EXPECT_EQ(p.rows[1], (Row{QStringLiteral("2"), QStringLiteral("after")}));  // K unchanged from its original
    EXPECT_EQ(p.rows[2], (Row{QStringLiteral("4"), QStringLiteral("added")}));
    EXPECT_EQ(p.rows[3], (Row{QStringLiteral("6"), QStringLiteral("detail")}));
}

// The two rows before the current one must not take up index 0, or code that reads the first row
// would get an outdated value.
TEST(DataPacketXml, FirstCurrentRowSkipsOriginalsAndDeletions) {
    const DataPacket p = readDataPacket(xmlPacket(R"(<FIELD attrname="Cost_Tax" fieldtype="string" WIDTH="10"/>)",
                                                  R"(<ROW RowState="2" Cost_Tax="9"/><ROW RowState="1" Cost_Tax="0"/>)"
                                                  R"(<ROW RowState="8" Cost_Tax="2"/>)"));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][0], u"2");
}

TEST(DataPacketXml, NoRows) {
    const QByteArray fields = R"(<FIELD attrname="Cost_Tax" fieldtype="string" WIDTH="10"/>)";
    // Three ways to have no data: an empty ROWDATA element, a self-closing one without PARAMS, and
    // no ROWDATA at all. Each must still deliver the field list.
    for (const QByteArray& xml : {xmlPacket(fields, ""),
                                  QByteArray("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields +
                                             "</FIELDS></METADATA><ROWDATA/></DATAPACKET>"),
                                  QByteArray("<DATAPACKET><METADATA><FIELDS>" + fields + "</FIELDS></METADATA></DATAPACKET>")}) {
        SCOPED_TRACE(xml.toStdString());
        const DataPacket p = readDataPacket(xml);
        EXPECT_EQ(p.fields.size(), 1u);
        EXPECT_TRUE(p.rows.empty());
    }
}

TEST(DataPacketXml, Utf8TextAndCharacterReferences) {
    // The non-ASCII name has to match between the FIELD's attrname value and the ROW's attribute
    // name, or the value would come out as null.
    const DataPacket p = readDataPacket(xmlPacket(R"(<FIELD attrname="名稱" fieldtype="string" WIDTH="20"/>)",
                                                  R"(<ROW 名稱="中文 &amp; &#x6E2C;"/>)"));
    EXPECT_EQ(p.fields[0].name, u8("名稱"));
    EXPECT_EQ(p.rows.at(0)[0], u8("中文 & 測"));
}

TEST(DataPacketXml, DeclaredEncodingOtherThanUtf8) {
    const DataPacket latin = readDataPacket(xmlPacket(R"(<FIELD attrname="N" fieldtype="string"/>)",
                                                      "<ROW N=\"caf\xE9\"/>", R"(<?xml version="1.0" encoding="ISO-8859-1"?>)"));
    EXPECT_EQ(latin.rows.at(0)[0], u8("café"));

    // Big5 support depends on how Qt was built. The Latin-1 check above has already run by then,
    // so skipping loses only the Big5 part.
    if (!QStringDecoder("Big5").isValid()) GTEST_SKIP() << "no Big5 decoder in this Qt";
    const DataPacket big5 = readDataPacket(xmlPacket(R"(<FIELD attrname="N" fieldtype="string"/>)",
                                                     "<ROW N=\"\xA4\xA4\xA4\xE5\"/>", R"(<?xml version="1.0" encoding="Big5"?>)"));
    EXPECT_EQ(big5.rows.at(0)[0], u8("中文"));
}

TEST(DataPacketXml, ByteOrderMarkAndLeadingSpaceAreXml) {
    EXPECT_EQ(readDataPacket(QByteArray("\xEF\xBB\xBF") + kExampleXml).rows.size(), 1u);
    // XML allows its declaration only at the very start, yet the reader is expected to accept
    // blank space before it.
    EXPECT_EQ(readDataPacket(QByteArray(" \r\n") + kExampleXml).rows.size(), 1u);
    // XML requires encoding to come before standalone, hence the insertion in front of it.
    const QString text = QString::fromUtf8(kExampleXml).replace(QStringLiteral("standalone"), QStringLiteral("encoding=\"UTF-16\" standalone"));
    QByteArray utf16("\xFF\xFE");
    // Writes each UTF-16 unit low byte first, matching the FF FE mark.
    for (QChar c : text) utf16 += le(c.unicode(), 2);
    EXPECT_EQ(readDataPacket(utf16).rows.at(0)[0], u"1");
}

TEST(DataPacketXml, ValuesShownLikeTheBinaryForm) {
    struct Case {
        const char* type;
        const char* raw;
        const char* shown;
    };
    // The i8 value is 2^53 + 1, which a double cannot hold, so it shows that integers do not pass
    // through floating point. The ui4 value is 2^32 - 1, too big for a signed 32-bit integer. In
    // times, digits after the two for seconds are milliseconds and are dropped: 13:45:30123 is 30
    // seconds and 123 ms. Text of an unrecognised type is passed on unchanged.
    const Case cases[] = {
        {"i4", "42", "42"},
        {"i2", "-7", "-7"},
        {"i8", "9007199254740993", "9007199254740993"},
        {"ui4", "4294967295", "4294967295"},
        {"r8", "1.50", "1.5"},
        {"r8", "1E3", "1000"},
        {"fixed", "12.340", "12.34"},
        {"boolean", "TRUE", "True"},
        {"boolean", "false", "False"},
        {"date", "20240115", "2024/01/15"},
        {"date", "2024-01-15", "2024/01/15"},
        {"time", "13:45:30000", "13:45:30"},
        {"time", "08:05:09", "08:05:09"},
        {"dateTime", "20240115T13:45:30123", "2024/01/15 13:45:30"},
        {"dateTime", "20240115", "2024/01/15 00:00:00"},
        {"string", " keep spaces ", " keep spaces "},
        {"bin.hex", "AQID", "AQID"},
        {"someNewType", "as is", "as is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.raw);
        // The raw value goes straight into an attribute, so table entries must not contain quotes,
        // ampersands or less-than signs.
        const DataPacket p = readDataPacket(
            xmlPacket(QByteArray("<FIELD attrname=\"F\" fieldtype=\"") + c.type + "\"/>", QByteArray("<ROW F=\"") + c.raw + "\"/>"));
        EXPECT_EQ(p.fields.at(0).type, QString::fromLatin1(c.type));
        EXPECT_EQ(p.rows.at(0).at(0), QString::fromUtf8(c.shown));
    }
}

// ------------------------------------------------------------- binary form

TEST(DataPacketBinary, ReadsIntegersStringsBig5AndNulls) {
    const DataPacket p = readDataPacket(richBinaryPacket());
    ASSERT_EQ(p.fields.size(), 5u);
    EXPECT_EQ(p.fields[1].name, u"Cost_Tax");
    EXPECT_EQ(p.fields[1].type, u"string");
    EXPECT_EQ(p.fields[1].width, 10);
    EXPECT_EQ(p.fields[2].type, u"string");
    EXPECT_EQ(p.fields[2].width, 30);  // from the WIDTH property, read past the array property
    EXPECT_EQ(p.fields[0].type, u"i4");
    EXPECT_EQ(p.fields[3].type, u"r8");
    EXPECT_EQ(p.fields[4].type, u"date");
    ASSERT_EQ(p.rows.size(), 2u);  // the original and the deleted record are left out
    EXPECT_EQ(p.rows[0], (Row{QStringLiteral("1"), QStringLiteral("1"), u8("中文"), QStringLiteral("12.5"),
                              QStringLiteral("2024/01/15")}));
    // Modified: unchanged fields keep the original's values, the null stays null.
    EXPECT_EQ(p.rows[1], (Row{QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("new"), QStringLiteral("1"), std::nullopt}));
    EXPECT_EQ(p.fieldIndex(QStringLiteral("cost_tax")), 1);
}

TEST(DataPacketBinary, RecordStatusesOriginalDeletedUnusedSkipped) {
    const std::vector<FieldDef> fields = {{"K", 2, kSigned}};
    std::vector<RecordDef> records;
    // Each record stores its own status as the key, so the surviving keys show directly which
    // statuses were kept.
    for (int status : {0, 1, 2, 4, 8, 0x20, 0x40, 4 | 8, 2 | 4})
        records.push_back({status, {0}, le(quint64(status), 2)});
    const DataPacket p = readDataPacket(binaryPacket(fields, records));
    std::vector<QString> keys;
    for (const Row& r : p.rows) keys.push_back(*r.at(0));
    // Flags can be combined: 12 (4 | 8) is kept, while 6 (2 | 4) is dropped because its deleted
    // bit outweighs the inserted one.
    EXPECT_EQ(keys, (std::vector<QString>{"0", "4", "8", "64", "12"}));
}

TEST(DataPacketBinary, NullMapSpansSeveralBytes) {
    std::vector<FieldDef> fields;
    std::vector<int> flags;
    QByteArray data;
    // Nine fields need 18 flag bits, so the map runs into a third byte. Fields 1, 4 and 7 are
    // null, which puts nulls in the first two bytes at different bit positions.
    for (int i = 0; i < 9; ++i) {
        fields.push_back({QByteArray("F") + QByteArray::number(i), 1, kSigned});
        flags.push_back(i % 3 == 1 ? 1 : 0);
        // Null fields contribute no data byte. Since the others hold their own index, reading one
        // flag wrongly shows up as shifted values.
        if (i % 3 != 1) data += char(i);
    }
    const DataPacket p = readDataPacket(binaryPacket(fields, {{0, flags, data}}));
    ASSERT_EQ(p.rows.size(), 1u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        if (i % 3 == 1) EXPECT_FALSE(p.rows[0][size_t(i)].has_value());
        else EXPECT_EQ(p.rows[0][size_t(i)], QString::number(i));
    }
}

TEST(DataPacketBinary, PacketAndFieldPropertiesOfEveryShapeAreSkipped) {
    // Covers each way a property's length is found: no data, size bytes, a one- or two-byte
    // prefix, and element count times size (3 * 4 = 12 bytes for LIST). A skip that is off by one
    // byte would misplace everything behind it.
    const std::vector<QByteArray> props = {
        property("EMPTY", 0, kUnsigned, ""),
        property("FIXED", 4, kSigned, le(5, 4)),
        property("NAME", 1, kAnsi | kVarying, shortString("text")),
        property("LONG", 2, kAnsi | kVarying, le(3, 2) + "abc"),
        property("LIST", 4, kSigned | kArrayBit, le(3, 4) + QByteArray(12, 'x')),
        property("NONE", 2, kSigned | kArrayBit, le(0, 4)),
    };
    // The same list is attached to both fields and to the packet, so the record is reached only
    // after all three have been skipped correctly. The byte 200 would read as -56 if it were taken
    // as signed.
    const DataPacket p = readDataPacket(binaryPacket({{"A", 2, kAnsi | kVarying, props}, {"B", 1, kUnsigned, props}},
                                                     {{0, {0, 0}, le(2, 2) + "hi" + char(200)}}, props));
    EXPECT_EQ(p.rows.at(0), (Row{QStringLiteral("hi"), QStringLiteral("200")}));
    EXPECT_EQ(p.fields[0].width, 0);  // no WIDTH property
    EXPECT_EQ(p.fields[1].type, u"ui1");
}

TEST(DataPacketBinary, ValuesOfEachType) {
    struct Case {
        const char* what;
        FieldDef field;
        // Bytes of the one non-null value, including any length prefix.
        QByteArray data;
        const char* type;
        // UTF-8, unlike the raw data, which may be Big5 or UTF-16.
        const char* shown;
    };
    // BCD data starts with a digit count and a scale byte whose top bit is the sign: 05 02 12 34
    // 50 is 12345 with two decimals, 123.45, and 84 means negative with four decimals. Dates count
    // days with 1 as 0001/01/01; timestamps count milliseconds on the same scale, so 3723000 past
    // midnight is 01:02:03. Length prefixes of Unicode text count bytes, not characters.
    // Undecodable Big5 becomes a replacement character, not an error. Bytes are shown as Base64,
    // but as text when SUBTYPE is Text, with the type name still bin.hex.
    const Case cases[] = {
        {"i1", {"F", 1, kSigned}, le(0xFF, 1), "i1", "-1"},
        {"i2", {"F", 2, kSigned}, le(0x8000, 2), "i2", "-32768"},
        {"i4", {"F", 4, kSigned}, le(123456789, 4), "i4", "123456789"},
        {"i8", {"F", 8, kSigned}, le(quint64(-9000000000LL), 8), "i8", "-9000000000"},
        {"ui2", {"F", 2, kUnsigned}, le(65535, 2), "ui2", "65535"},
        {"ui8", {"F", 8, kUnsigned}, le(~quint64(0), 8), "ui8", "18446744073709551615"},
        {"bool true", {"F", 2, kBoolean}, le(1, 2), "boolean", "True"},
        {"bool false", {"F", 2, kBoolean}, le(0, 2), "boolean", "False"},
        {"double", {"F", 8, kFloat}, leDouble(0.1 + 0.2), "r8", "0.3"},
        {"negative double", {"F", 8, kFloat}, leDouble(-2.5e20), "r8", "-2.5e+20"},
        {"bcd", {"F", 34, kBcd}, QByteArray("\x05\x02\x12\x34\x50", 5) + QByteArray(29, '\0'), "fixed", "123.45"},
        {"negative bcd", {"F", 34, kBcd}, QByteArray("\x04\x84\x00\x50", 4) + QByteArray(30, '\0'), "fixed", "-0.005"},
        {"date", {"F", 4, kDate}, le(738900, 4), "date", "2024/01/15"},
        {"first date", {"F", 4, kDate}, le(1, 4), "date", "0001/01/01"},
        {"time", {"F", 4, kTime}, le((13 * 3600 + 45 * 60 + 30) * 1000 + 999, 4), "time", "13:45:30"},
        {"timestamp", {"F", 8, kTimestamp}, leDouble(738900.0 * 86400000 + 3723000), "dateTime", "2024/01/15 01:02:03"},
        {"fixed ansi", {"F", 6, kAnsi}, QByteArray("ab\0\0\0\0", 6), "string", "ab"},
        {"full fixed ansi", {"F", 3, kAnsi}, "abc", "string", "abc"},
        {"varying ansi 2", {"F", 2, kAnsi | kVarying}, le(4, 2) + "\xA4\xA4\xA4\xE5", "string", "中文"},
        {"varying ansi 4", {"F", 4, kAnsi | kVarying}, le(0, 4), "string", ""},
        {"bad big5", {"F", 1, kAnsi | kVarying}, shortString("\xFF"), "string", "\xEF\xBF\xBD"},
        {"unicode", {"F", 2, kUnicode | kVarying}, le(4, 2) + le(0x4E2D, 2) + le(0x6587, 2), "string.uni", "中文"},
        {"fixed unicode", {"F", 6, kUnicode}, le('a', 2) + le(0, 4), "string.uni", "a"},
        {"bytes", {"F", 4, kBytes | kVarying}, le(3, 4) + "\x01\x02\x03", "bin.hex", "AQID"},
        {"memo", {"F", 4, kBytes | kVarying, {property("SUBTYPE", 5, kAnsi, QByteArray("Text\0", 5))}}, le(2, 4) + "\xA4\xA4", "bin.hex", "中"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataPacket p = readDataPacket(binaryPacket({c.field}, {{0, {0}, c.data}}));
        EXPECT_EQ(p.fields.at(0).type, QString::fromLatin1(c.type));
        EXPECT_EQ(p.rows.at(0).at(0), QString::fromUtf8(c.shown));
    }
}

TEST(DataPacketBinary, SignatureFoundAfterLeadingBytes) {
    // The stored header length still counts from the signature, not from the start of these bytes.
    const DataPacket p = readDataPacket(QByteArray("\0\0junk", 6) + richBinaryPacket());
    EXPECT_EQ(p.rows.size(), 2u);
}

TEST(DataPacketBinary, NoFieldsNoRecords) {
    const DataPacket p = readDataPacket(binaryPacket({}, {}));
    EXPECT_TRUE(p.fields.empty());
    EXPECT_TRUE(p.rows.empty());
}

// ------------------------------------------------------------- broken files

TEST(DataPacketBroken, EveryCaseGivesAClearFileError) {
    // Cutting at 24 removes just the packet property count, leaving a header with nothing behind
    // it.
    const QByteArray header = binaryPacket({}, {}).left(24);
    // Overwrites the counts at their fixed offsets, giving a header that promises more than the
    // file holds.
    const auto withCounts = [&](int fields, quint32 records) {
        QByteArray h = header;
        h.replace(12, 2, le(fields, 2));
        h.replace(14, 4, le(records, 4));
        return h;
    };
    const std::vector<FieldDef> oneInt = {{"K", 4, kSigned}};
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;  // part of the expected message
    };
    // Cases with huge counts expect the number itself in the message, so a plain truncation error
    // would not pass. Patches at 24 hit the packet property count when there are no fields, and 24
    // + 8 hits the first field's. Day 0 lies just before the first valid date, and 0xFFFFFFFF as a
    // time is -1. The long BCD value claims 32 digits (0x20) where a 4-byte field has room for 4.
    // In the nested entities, each level multiplies by ten, so the attribute would expand to
    // 100,000 copies of the innermost text.
    const Case cases[] = {
        {"empty", "", "empty"},
        {"only spaces", "   \n", "not a data packet"},
        {"text", "Cost_Tax=1\n", "not a data packet"},
        {"signature only", QByteArray("\x96\x19\xE0\xBD", 4), "truncated"},
        {"half a header", header.left(13), "truncated"},
        {"header only, no packet properties", header, "truncated"},
        {"huge field count", withCounts(65535, 0) + QByteArray(100, '\0'), "65535 fields"},
        {"huge record count", binaryPacket(oneInt, {}).replace(14, 4, le(0xFFFFFFFFu, 4)) + QByteArray(50, '\0'), "4294967295 records"},
        {"record count one too many", binaryPacket(oneInt, {{0, {0}, le(1, 4)}}).replace(14, 4, le(2, 4)), "truncated"},
        {"name longer than the file", withCounts(1, 0) + "\xF0" + QByteArray(20, 'a'), "truncated"},
        {"huge property count", binaryPacket({{"K", 4, kSigned}}, {}).replace(24 + 8, 2, le(65535, 2)), "65535 properties"},
        {"huge packet property count", binaryPacket({}, {}).replace(24, 2, le(60000, 2)), "60000 properties"},
        {"huge array property", binaryPacket({}, {}, {property("L", 4, kSigned | kArrayBit, le(0xFFFFFFFFu, 4))}), "truncated"},
        {"property length past the end", binaryPacket({}, {}, {property("L", 4, kAnsi | kVarying, le(0x7FFFFFFF, 4) + "ab")}), "truncated"},
        {"property prefix of odd size", binaryPacket({}, {}, {property("L", 3, kAnsi | kVarying, "abc")}), "length prefix"},
        {"string length past the end", binaryPacket({{"S", 4, kAnsi | kVarying}}, {{0, {0}, le(1000000, 4) + "abc"}}), "truncated"},
        {"fixed string past the end", binaryPacket({{"S", 60000, kAnsi}}, {{0, {0}, "abc"}}), "truncated"},
        {"unknown status", binaryPacket(oneInt, {{0x10, {0}, le(1, 4)}}), "unknown status"},
        {"nested table", binaryPacket({{"D", 4, kNested}}, {}), "nested table"},
        {"array field", binaryPacket({{"A", 4, kSigned | kArrayBit}}, {}), "array"},
        {"unknown type", binaryPacket({{"U", 4, 40}}, {}), "unknown type"},
        {"type zero", binaryPacket({{"U", 4, 0}}, {}), "unknown type"},
        {"integer of size 3", binaryPacket({{"I", 3, kSigned}}, {}), "odd size"},
        {"varying integer", binaryPacket({{"I", 4, kSigned | kVarying}}, {}), "varying"},
        {"prefix of size 3", binaryPacket({{"S", 3, kAnsi | kVarying}}, {}), "length prefix"},
        {"field without a name", binaryPacket({{"", 4, kSigned}}, {}), "no name"},
        {"date zero", binaryPacket({{"D", 4, kDate}}, {{0, {0}, le(0, 4)}}), "out of range"},
        {"negative time", binaryPacket({{"T", 4, kTime}}, {{0, {0}, le(0xFFFFFFFFu, 4)}}), "out of range"},
        {"timestamp NaN", binaryPacket({{"T", 8, kTimestamp}}, {{0, {0}, leDouble(std::nan(""))}}), "out of range"},
        {"double infinity", binaryPacket({{"R", 8, kFloat}}, {{0, {0}, leDouble(HUGE_VAL)}}), "not a number"},
        {"odd UTF-16", binaryPacket({{"W", 1, kUnicode | kVarying}}, {{0, {0}, shortString("abc")}}), "odd byte count"},
        {"bcd digit", binaryPacket({{"B", 4, kBcd}}, {{0, {0}, QByteArray("\x02\x00\xAB\x00", 4)}}), "BCD"},
        {"bcd too long", binaryPacket({{"B", 4, kBcd}}, {{0, {0}, QByteArray("\x20\x00\x12\x34", 4)}}), "BCD"},
        {"xml without DATAPACKET", "<?xml version=\"1.0\"?>\n<TABLE><ROW/></TABLE>", "DATAPACKET"},
        {"xml declaration only", "<?xml version=\"1.0\"?>\n", "XML"},
        {"xml truncated", QByteArray(kExampleXml).left(150), "not well-formed"},
        {"xml not well-formed", "<DATAPACKET><METADATA></DATAPACKET>", "not well-formed"},
        {"xml two roots", QByteArray(kExampleXml) + "<DATAPACKET/>", "not well-formed"},
        {"xml without METADATA", "<DATAPACKET><ROWDATA/></DATAPACKET>", "ROWDATA"},
        {"xml empty DATAPACKET", "<DATAPACKET/>", "METADATA"},
        {"xml field without name", xmlPacket(R"(<FIELD fieldtype="i4"/>)", ""), "no name"},
        {"xml field without type", xmlPacket(R"(<FIELD attrname="A"/>)", ""), "no type"},
        {"xml bad width", xmlPacket(R"(<FIELD attrname="A" fieldtype="string" WIDTH="wide"/>)", ""), "WIDTH"},
        {"xml bad integer", xmlPacket(R"(<FIELD attrname="A" fieldtype="i4"/>)", R"(<ROW A="1x"/>)"), "not a valid i4"},
        {"xml bad date", xmlPacket(R"(<FIELD attrname="A" fieldtype="date"/>)", R"(<ROW A="20241332"/>)"), "not a valid date"},
        {"xml bad RowState", xmlPacket(R"(<FIELD attrname="A" fieldtype="i4"/>)", R"(<ROW RowState="x" A="1"/>)"), "RowState"},
        {"xml unknown RowState", xmlPacket(R"(<FIELD attrname="A" fieldtype="i4"/>)", R"(<ROW RowState="16" A="1"/>)"), "unknown status"},
        {"xml entity bomb", "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
                            "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\"/></FIELDS></METADATA>"
                            "<ROWDATA><ROW A=\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"/></ROWDATA></DATAPACKET>", "XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = errorOf(c.bytes);
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.message), Qt::CaseInsensitive)) << message.toStdString();
    }
}

TEST(DataPacketBroken, ManyEmptyXmlRowsOfAWideTableAreRefused) {
    // Each <ROW/> costs six bytes but gives a value for every field.
    QByteArray fields;
    for (int i = 0; i < 1000; ++i) fields += "<FIELD attrname=\"F" + QByteArray::number(i) + "\" fieldtype=\"i4\"/>";
    QByteArray rows;
    for (int i = 0; i < 1100; ++i) rows += "<ROW/>";
    // 1100 rows of 1000 fields would be 1,100,000 values from a small file, so the limit must look
    // at the resulting table and not just at the input size.
    EXPECT_TRUE(errorOf(xmlPacket(fields, rows)).contains(u"too large")) << errorOf(xmlPacket(fields, rows)).toStdString();
    // Each row is 6 bytes, so this cuts exactly after row 900. The resulting 900,000 values must
    // still be accepted.
    rows.truncate(900 * 6);
    EXPECT_EQ(readDataPacket(xmlPacket(fields, rows)).rows.size(), 900u);
}

TEST(DataPacketBroken, EveryPrefixOfABinaryFileIsRejected) {
    const QByteArray whole = richBinaryPacket();
    // Proves the complete packet is readable, so the failures below come from the cut alone. Even
    // the longest prefix fails, because the last record then lacks a byte of its ID.
    ASSERT_EQ(readDataPacket(whole).rows.size(), 2u);
    for (qsizetype n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_THROW(readDataPacket(whole.left(n)), db::FileError);
    }
}

TEST(DataPacketBroken, EveryPrefixOfAnXmlFileIsRejected) {
    const QByteArray whole = kExampleXml;
    // Stops at the closing tag: a prefix that lacks only the final line break is a complete
    // document and would be accepted.
    const qsizetype end = whole.indexOf("</DATAPACKET>") + qsizetype(std::strlen("</DATAPACKET>"));
    for (qsizetype n = 0; n < end; ++n) {
        SCOPED_TRACE(n);
        EXPECT_THROW(readDataPacket(whole.left(n)), db::FileError);
    }
}

// Any other exception or a crash fails here; the sanitizer build catches reads past the end.
void expectReadOrFileError(const QByteArray& bytes) {
    try {
        readDataPacket(bytes);
    } catch (const db::FileError&) {
    }
}

TEST(DataPacketBroken, DamagedBytesGiveDataOrAFileError) {
    const QByteArray whole = richBinaryPacket();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Zero, one and the largest signed and unsigned byte values push counts, lengths, types
        // and flags to their limits wherever they land.
        for (char b : {'\0', '\x01', '\x7F', '\xFF'}) {
            // A fresh copy each time keeps the damage to a single byte.
            QByteArray damaged = whole;
            damaged[i] = b;
            SCOPED_TRACE(i);
            EXPECT_NO_FATAL_FAILURE(expectReadOrFileError(damaged));
        }
    }
}

TEST(DataPacketBroken, RandomBytesGiveAFileError) {
    // The constant seed makes mt19937 produce the same sequence on every run, so a failing round
    // can be repeated.
    std::mt19937 random(20240115);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes(qsizetype(random() % 200), '\0');
        for (char& c : bytes) c = char(random());
        // Without the signature, random bytes would hardly get past the check for the file form.
        // Odd rounds add it so that header and field parsing are exercised as well.
        if (round % 2) bytes.prepend(QByteArray("\x96\x19\xE0\xBD", 4));
        SCOPED_TRACE(round);
        EXPECT_NO_FATAL_FAILURE(expectReadOrFileError(bytes));
    }
}

// ------------------------------------------------------------------- files

TEST(DataPacketFile, ReadsAFileAndNamesItInErrors) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("Halvern.Dat"));
    {
        // The inner scope closes the file, which writes out buffered data before the reader opens
        // it.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(richBinaryPacket());
    }
    const DataPacket p = db::readDataPacketFile(good);
    const int i = p.fieldIndex(QStringLiteral("Cost_Tax"));
    // Must stop the test here: an index of -1 converted to size_t would be a huge position.
    ASSERT_GE(i, 0);
    EXPECT_EQ(p.rows.at(0).at(size_t(i)), u"1");

    const QString bad = dir.filePath(QStringLiteral("Broken.Dat"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a table");
    }
    struct Case {
        QString path;
        const char* start;
        const char* part;
    };
    // Errors about a file begin with its bare name, not the full path. The last case passes a
    // directory, and its expected text is Chinese, which is why the part is decoded as UTF-8
    // below.
    const Case cases[] = {
        {bad, "Broken.Dat: ", "not a data packet"},
        {dir.filePath(QStringLiteral("Missing.Dat")), "Missing.Dat: ", "does not exist"},
        {dir.path(), "", "不是一般檔案"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            db::readDataPacketFile(c.path);
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const db::FileError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.start))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.part))) << e.message().toStdString();
        }
    }
}

}  // namespace
