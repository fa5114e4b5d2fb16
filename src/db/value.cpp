#include "db/value.h"

#include "db/error.h"
#include "db/format.h"

namespace db {

QString Value::text() const {
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Text: return std::get<QString>(v_);
    case Kind::Integer: return QString::number(std::get<qint64>(v_));
    case Kind::Double: return formatNumber(std::get<double>(v_));
    case Kind::Date: return std::get<QDate>(v_).toString(QStringLiteral("yyyy/MM/dd"));
    case Kind::Time: return std::get<QTime>(v_).toString(QStringLiteral("hh:mm:ss"));
    case Kind::Timestamp: {
        // A dialect-1 DATE is a timestamp; at midnight it is the date it was.
        const QDateTime& t = std::get<QDateTime>(v_);
        // The comparison includes milliseconds: a timestamp at 00:00:00.500 is not midnight and
        // prints with the time 00:00:00.
        if (t.time() == QTime(0, 0)) return t.date().toString(QStringLiteral("yyyy/MM/dd"));
        return t.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    }
    }
    return {};
}

double Value::number() const {
    switch (kind()) {
    case Kind::Null: return 0;
    case Kind::Integer: return double(std::get<qint64>(v_));
    case Kind::Double: return std::get<double>(v_);
    case Kind::Text: {
        const QString& t = std::get<QString>(v_);
        if (t.isEmpty()) return 0;
        double out = 0;
        if (!parseNumber(t, out))
            throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
        return out;
    }
    // Dates, times and timestamps have no numeric reading; text() puts the value in the message,
    // such as '2024/03/05'.
    default:
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text()));
    }
}

double Value::toDouble() const {
    if (isNull()) throw ConversionError(QStringLiteral("Could not convert variant of type (Null) into type (Double)"));
    return number();
}

}  // namespace db
