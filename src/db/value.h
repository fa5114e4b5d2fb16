#pragma once
// One value of a result column or client-table field.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <variant>

namespace db {

class Value {
public:
    enum class Kind { Null, Text, Integer, Double, Date, Time, Timestamp };

    Value() = default;  // null
    explicit Value(QString text) : v_(std::move(text)) {}
    explicit Value(qint64 integer) : v_(integer) {}
    explicit Value(double number) : v_(number) {}
    explicit Value(QDate date) : v_(date) {}
    explicit Value(QTime time) : v_(time) {}
    explicit Value(QDateTime timestamp) : v_(std::move(timestamp)) {}

    Kind kind() const { return Kind(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumeric() const { return kind() == Kind::Integer || kind() == Kind::Double; }

    // As text: "" for null, numbers in the shortest general form, dates
    // "YYYY/MM/DD", times "hh:mm:ss", timestamps "YYYY/MM/DD hh:mm:ss" (at
    // midnight "YYYY/MM/DD").
    QString text() const;
    // As a number: 0 for null and the empty text; a text that is no number
    // raises a ConversionError.
    double number() const;
    // As a variant converted to a number: a null value raises a ConversionError.
    double toDouble() const;

    // Exact equality of kind and value (used by find).
    bool operator==(const Value& other) const { return v_ == other.v_; }

private:
    std::variant<std::monostate, QString, qint64, double, QDate, QTime, QDateTime> v_;
};

}  // namespace db
