#pragma once
// Values exchanged with the plant database: null, integer, float, text, date-time and bytes,
// carried in a QVariant. Dates are stored as 19-character ISO text in columns declared DATE.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace db {

// The types a parameter or a column can have, as the forms see them.
enum class FieldType { Unknown, Float, Integer, Text, DateTime, Blob };

QString fieldTypeName(FieldType t);

// "YYYY-MM-DD HH:MM:SS", the storage form of a date-time.
QString dateTimeToStorage(const QDateTime& dt);
// Accepts "YYYY-MM-DD", "YYYY-MM-DD HH:MM", "YYYY-MM-DD HH:MM:SS" (also with a "T");
// anything else gives nullopt.
std::optional<QDateTime> dateTimeFromStorage(const QString& text);
bool looksLikeStoredDateTime(const QString& text);

// Conversions with the rules the forms rely on (a null reads as 0 or empty text).
double toFloat(const QVariant& v);
qint64 toInteger(const QVariant& v);
QString toText(const QVariant& v);
QDateTime toDateTime(const QVariant& v);
bool isNull(const QVariant& v);
// How a parameter value is bound, the same on every backend: null (also empty text, as Oracle has
// no empty text), whole number, number, date-time (stored as its text), bytes or text.
enum class BindKind { Null, Integer, Float, DateTime, Bytes, Text };
BindKind bindKindOf(const QVariant& v);

}  // namespace db
