#include "db/big5.h"

#include <QStringDecoder>

#include <array>
#include <memory>
#include <vector>

namespace db {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char kUnencodable = char(0xFF);

bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool isTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }

// The double-byte table, read once from the platform's Big5 converter. Our own
// scanner decides what a character is, so invalid bytes always give U+FFFD
// (the converter alone maps some of them to private-use characters).
class Big5Table {
public:
    Big5Table() {
        decode_.fill(kReplacement);
        for (int lead = 0x81; lead <= 0xFE; ++lead) readLead(lead);
    }
    char16_t decode(unsigned char lead, unsigned char trail) const { return decode_[index(lead, trail)]; }
    // 0 when the character has no Big5 code.
    char16_t encode(char16_t c) const { return encode_[c]; }

private:
    static size_t index(int lead, int trail) { return size_t(lead - 0x80) * 256 + size_t(trail); }

    // Every pair of one lead byte in one call, each pair followed by a line
    // feed: a converter per pair made every program start some 20 ms slower.
    // Should the converter not answer one character per pair, the pairs of
    // that lead byte are read one by one.
    void readLead(int lead) {
        QByteArray pairs;
        std::vector<int> trails;
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (!isTrail(static_cast<unsigned char>(trail))) continue;
            pairs.append(char(lead)).append(char(trail)).append('\n');
            trails.push_back(trail);
        }
        QStringDecoder decoder("Big5", QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(pairs);
        bool onePerPair = text.size() == qsizetype(trails.size()) * 2;
        for (qsizetype at = 1; onePerPair && at < text.size(); at += 2) onePerPair = text.at(at) == QChar(u'\n');
        for (size_t i = 0; i < trails.size(); ++i)
            add(lead, trails[i], onePerPair ? text.mid(qsizetype(i) * 2, 1) : decodePair(lead, trails[i]));
    }
    static QString decodePair(int lead, int trail) {
        const char pair[2] = {char(lead), char(trail)};
        QStringDecoder decoder("Big5", QStringConverter::Flag::Stateless);
        const QString s = decoder.decode(QByteArrayView(pair, 2));
        return decoder.hasError() ? QString() : s;
    }
    void add(int lead, int trail, const QString& s) {
        if (s.size() != 1) return;
        const char16_t c = s.at(0).unicode();
        if (c == kReplacement || c < 0x80 || (c >= 0xE000 && c <= 0xF8FF)) return;
        decode_[index(lead, trail)] = c;
        if (encode_[c] == 0) encode_[c] = char16_t((lead << 8) | trail);  // first code wins
    }

    std::array<char16_t, 128 * 256> decode_{};
    // One look-up per character also where texts are encoded by the million
    // (sort keys of a large table).
    std::array<char16_t, 0x10000> encode_{};
};

const Big5Table& table() {
    static const Big5Table instance;  // immutable once built
    return instance;
}

}  // namespace

QString fromBig5(const char* data, qsizetype size) {
    QString out;
    out.reserve(size);
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.append(QChar(b));
        } else if (isLead(b) && i + 1 < size && isTrail(p[i + 1])) {
            out.append(QChar(table().decode(b, p[i + 1])));
            ++i;
        } else {
            out.append(QChar(kReplacement));
        }
    }
    return out;
}

char* writeBig5(const QString& text, char* out) {
    const Big5Table& codes = table();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) ++i;
        const char16_t code = QChar::isSurrogate(c) ? 0 : codes.encode(c);
        if (code == 0) {
            *out++ = kUnencodable;
        } else {
            *out++ = char(code >> 8);
            *out++ = char(code & 0xFF);
        }
    }
    return out;
}

QByteArray toBig5(const QString& text) {
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    out.truncate(writeBig5(text, out.data()) - out.data());
    return out;
}

namespace {
// Bytes one character (starting at i) takes; advances i past it.
qsizetype charBytes(const QString& text, qsizetype& i) {
    const char16_t c = text.at(i).unicode();
    if (c < 0x80) { ++i; return 1; }
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) { i += 2; return 1; }
    ++i;
    return table().encode(c) ? 2 : 1;
}
}  // namespace

qsizetype big5Size(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size();) n += charBytes(text, i);
    return n;
}

QString cutToBig5(const QString& text, qsizetype maxBytes) {
    if (text.size() * 2 <= maxBytes) return text;  // cannot exceed
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype next = i;
        const qsizetype n = charBytes(text, next);
        if (used + n > maxBytes) break;
        used += n;
        i = next;
    }
    return text.left(i);
}

}  // namespace db
