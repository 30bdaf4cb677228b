/*
 * Decides how a QVariant is bound and converts values between their stored and in-memory forms.
 * Dates are kept as text to the second, written and parsed by a matching pair of functions on
 * which the other date handling rests. The conversions to number, text and date-time give zero,
 * empty text or an invalid date-time for null input instead of reporting an error.
 */
#include "platform/db/value.h"

#include <QRegularExpression>

namespace db {

QString fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::Text: return QStringLiteral("text");
    case FieldType::DateTime: return QStringLiteral("date-time");
    case FieldType::Blob: return QStringLiteral("blob");
    case FieldType::Unknown: break;
  }
  return QStringLiteral("unknown");
}

// Year first and zero-padded, so comparing the texts orders them by time. Milliseconds and time
// zone are not kept.
QString dateTimeToStorage(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Takes a date alone or with a time, seconds optional: "2024-03-05T14:07" gives 14:07:00, and a
// bare date gives midnight. "2024-02-30" fits the pattern but fails the calendar check and gives
// nullopt.
std::optional<QDateTime> dateTimeFromStorage(const QString& text) {
  static const QRegularExpression re(
      QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
  const auto m = re.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!date.isValid()) return std::nullopt;
  QTime time(0, 0, 0);
  if (!m.captured(4).isEmpty()) {
    time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!time.isValid()) return std::nullopt;
  }
  return QDateTime(date, time);
}

// Stricter than the parser, since it guesses at untyped text: a bare date or a T separator is
// refused. The length test comes first and keeps the indexes 4 and 10 in range.
bool looksLikeStoredDateTime(const QString& text) {
  return text.size() == 19 && text[4] == '-' && text[10] == ' ' && dateTimeFromStorage(text).has_value();
}

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

BindKind bindKindOf(const QVariant& v) {
  if (isNull(v)) return BindKind::Null;
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return BindKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return BindKind::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate: return BindKind::DateTime;
    case QMetaType::QByteArray: return BindKind::Bytes;
    // Empty text is bound as NULL, so "" and null are stored alike, while a single blank is still
    // text.
    default: return v.toString().isEmpty() ? BindKind::Null : BindKind::Text;
  }
}

// Text is trimmed and read with a decimal point whatever the locale: " 12.5 " gives 12.5, "12,5"
// gives 0.
double toFloat(const QVariant& v) {
  if (isNull(v)) return 0.0;
  if (v.typeId() == QMetaType::QString) {
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
  }
  return v.toDouble();
}

// The casts drop the fraction, so 7.9 gives 7 and -7.9 gives -7. Text goes through toFloat so that
// "7.9" also gives 7.
qint64 toInteger(const QVariant& v) {
  if (isNull(v)) return 0;
  if (v.typeId() == QMetaType::Double) return static_cast<qint64>(v.toDouble());
  if (v.typeId() == QMetaType::QString) return static_cast<qint64>(toFloat(v));
  return v.toLongLong();
}

QString toText(const QVariant& v) {
  if (isNull(v)) return QString();
  if (v.typeId() == QMetaType::QDateTime) return dateTimeToStorage(v.toDateTime());
  if (v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 prints as 0.3. Whole values
    // print without a decimal point, and from 1e15 up the exponent form appears.
    return QString::number(d, 'g', 15);
  }
  return v.toString();
}

QDateTime toDateTime(const QVariant& v) {
  if (isNull(v)) return QDateTime();
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
  // Other types are tried through their text, so a plain number matches no date form and ends as
  // an invalid date-time.
  if (auto dt = dateTimeFromStorage(v.toString())) return *dt;
  return QDateTime();
}

}  // namespace db
