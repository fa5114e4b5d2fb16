#include "inquiries/ledger_remarks.h"

#include "db/big5.h"
#include "inquiries/ledger_statements.h"
#include "inquiries/product.h"

#include <QSet>

namespace inquiries::ledger {

namespace {

QString remarkText(const db::Value& id, const db::Value& name) { return id.text() + QLatin1Char('-') + name.text(); }

// Characters that more than one Big5 code decodes to: a document number
// holding one may be stored under the other code than the one it is bound as.
const QSet<char16_t>& twiceCodedCharacters() {
    static const QSet<char16_t> chars = [] {  // immutable once built
        QSet<char16_t> out;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail > 0x7E && trail < 0xA1) continue;
                const char pair[2] = {char(lead), char(trail)};
                const QString c = db::fromBig5(pair, 2);
                if (c.size() == 1 && c.at(0) != QChar(0xFFFD) && db::toBig5(c) != QByteArray(pair, 2))
                    out.insert(c.at(0).unicode());
            }
        }
        return out;
    }();
    return chars;
}

// Whether a look-up bound with this text finds the rows whose stored bytes it
// was read from: not where bytes were invalid or a character has two codes.
bool bindsAsStored(const QString& text) {
    const QSet<char16_t>& twice = twiceCodedCharacters();
    for (QChar c : text)
        if (c.unicode() == 0xFFFD || twice.contains(c.unicode())) return false;
    return true;
}

}  // namespace

QString withoutTrailingBlanks(QString text) {
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

QString RemarkLookup::remark(int movementClass, const QString& bill) {
    const QString cacheKey = QString::number(movementClass) + QLatin1Char('\n') + bill;
    auto it = cache_.constFind(cacheKey);
    if (it != cache_.constEnd()) return *it;
    query_.close();
    query_.setSql(remarkOfDocument(movementClass));
    query_.clearBindings();
    query_.bind(QStringLiteral("bill"), bill);
    query_.open();
    const QString text = remarkText(query_.value(0), query_.value(1));
    cache_.insert(cacheKey, text);
    return text;
}

QString RemarksByClass::remark(int movementClass, const QString& bill) {
    if (!bindsAsStored(bill)) return oneByOne_.remark(movementClass, bill);
    if (!read_) read();
    const QHash<QString, QString>& remarks = classes_[movementClass - 1];
    auto it = remarks.constFind(withoutTrailingBlanks(bill));
    if (it == remarks.constEnd()) return oneByOne_.remark(movementClass, bill);
    return *it;
}

void RemarksByClass::read() {
    db::Query query(session_);
    query.setSql(remarksOfAllClasses());
    query.bind(QStringLiteral("key"), searchKey(key_));
    query.open();
    for (; !query.eof(); query.next()) {
        const int movementClass = int(query.value(0).number());
        if (movementClass < 1 || movementClass > 4) continue;
        QHash<QString, QString>& remarks = classes_[movementClass - 1];
        const QString bill = withoutTrailingBlanks(query.value(1).text());
        if (!remarks.contains(bill)) remarks.insert(bill, remarkText(query.value(2), query.value(3)));
    }
    read_ = true;
}

}  // namespace inquiries::ledger
