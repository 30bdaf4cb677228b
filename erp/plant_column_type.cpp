/*
 * Turns Oracle, SQLite and PostgreSQL type texts, or the numbers of Oracle's catalog, into one
 * ColumnType, and compares two of these. oracleType and postgresType split a text with parse and
 * pass the numbers found to the small builders (number, integer, floating, textType, of);
 * oracleCatalogType gives its numbers to the builders directly and leaves the remaining types to
 * oracleType. whyNotHeld works on the built values, so a column of one database can be held
 * against a type written for another. Throughout, -1 means no limit, and the comparisons rely on
 * it.
 */
#include "erp/plant_column_type.h"

#include <QRegularExpression>
#include <QStringList>

namespace erp {

namespace {

using Family = ColumnType::Family;

// "NAME(a, b)" -> NAME and its numbers (absent: -1).
struct Parsed {
  QString name;
  int first = -1;
  int second = -1;
};

// A text the pattern does not match becomes the name as a whole, with both numbers absent.
// "VARCHAR2(30 CHAR)" gives VARCHAR2 and 30; "numeric(15,3)" gives NUMERIC, 15 and 3.
Parsed parse(const QString& text) {
  static const QRegularExpression re(
      QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*)(?:\(\s*(\d+)\s*(?:(?:,\s*(\d+))|\s+(?:CHAR|BYTE))?\s*\))?\s*(.*)$)"),
      QRegularExpression::CaseInsensitiveOption);
  Parsed p;
  const auto m = re.match(text);
  if (!m.hasMatch()) {
    p.name = text.trimmed().toUpper();
    return p;
  }
  p.name = (m.captured(1) + (m.captured(5).isEmpty() ? QString() : ' ' + m.captured(5))).simplified().toUpper();
  if (!m.captured(2).isEmpty()) p.first = m.captured(2).toInt();
  if (!m.captured(3).isEmpty()) p.second = m.captured(3).toInt();
  return p;
}

// Precision counts all digits, so the scale is taken off it: NUMBER(15,3) leaves 15 - 3 = 12
// digits before the point, and NUMBER(5) has scale 0 and 5 digits. Precision -1 with scale 2
// leaves 38 - 2 = 36.
ColumnType number(const QString& text, int precision, int scale) {
  ColumnType t;
  t.text = text;
  t.family = Family::Number;
  if (precision < 0) {
    // NUMBER without precision: any number; NUMBER(*, s) or a scale alone: 38 digits in all.
    t.integerDigits = scale < 0 ? -1 : 38 - scale;
    t.scale = scale;
  } else {
    t.scale = scale < 0 ? 0 : scale;
    t.integerDigits = precision - t.scale;
  }
  return t;
}

ColumnType integer(const QString& text, int digits) {
  ColumnType t;
  t.text = text;
  t.family = Family::Number;
  t.integerDigits = digits;
  t.scale = 0;
  return t;
}

// Digits and scale stay at -1 here, which would read as an unlimited number; whyNotHeld therefore
// has to look at `floating` before it compares limits.
ColumnType floating(const QString& text) {
  ColumnType t;
  t.text = text;
  t.family = Family::Number;
  t.floating = true;
  return t;
}

ColumnType textType(const QString& text, int length) {
  ColumnType t;
  t.text = text;
  t.family = Family::Text;
  t.length = length;
  return t;
}

ColumnType of(const QString& text, Family family, bool timeOfDay = true) {
  ColumnType t;
  t.text = text;
  t.family = family;
  t.timeOfDay = timeOfDay;
  return t;
}

}  // namespace

ColumnType oracleType(const QString& declared) {
  const Parsed p = parse(declared);
  const QString& n = p.name;
  if (n == QLatin1String("NUMBER") || n == QLatin1String("NUMERIC") || n == QLatin1String("DECIMAL"))
    return number(declared, p.first, p.second);
  if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") || n == QLatin1String("SMALLINT"))
    return integer(declared, 38);   // Oracle's INTEGER is NUMBER(38)
  if (n == QLatin1String("FLOAT") || n == QLatin1String("BINARY_DOUBLE") || n == QLatin1String("BINARY_FLOAT") ||
      n == QLatin1String("REAL") || n == QLatin1String("DOUBLE PRECISION"))
    return floating(declared);
  // A bare CHAR is one character long in SQL, so it gets length 1, while a bare VARCHAR2 keeps -1.
  if (n == QLatin1String("VARCHAR2") || n == QLatin1String("NVARCHAR2") || n == QLatin1String("VARCHAR") ||
      n == QLatin1String("CHAR") || n == QLatin1String("NCHAR") || n == QLatin1String("CHARACTER"))
    return textType(declared, p.first < 0 && n.endsWith(QLatin1String("CHAR")) ? 1 : p.first);
  if (n == QLatin1String("CLOB") || n == QLatin1String("NCLOB") || n == QLatin1String("TEXT") || n == QLatin1String("LONG"))
    return textType(declared, -1);
  // Oracle's DATE carries hours, minutes and seconds, so it keeps timeOfDay at its default of
  // true. The prefix test takes in the TIMESTAMP variants.
  if (n == QLatin1String("DATE") || n.startsWith(QLatin1String("TIMESTAMP"))) return of(declared, Family::Date);
  if (n == QLatin1String("BLOB") || n == QLatin1String("RAW") || n == QLatin1String("LONG RAW")) return of(declared, Family::Binary);
  return of(declared, Family::Other);
}

// The text is rebuilt for messages only where the numbers come separately: 15 and 3 give
// "NUMBER(15,3)", 15 and 0 give "NUMBER(15)". The limits come from the arguments and not from
// parsing that text again.
ColumnType oracleCatalogType(const QString& dataType, int precision, int scale, int charLength) {
  const QString n = dataType.trimmed().toUpper();
  QString text = n;
  if (n == QLatin1String("NUMBER")) {
    if (precision >= 0) text += QStringLiteral("(%1%2)").arg(precision).arg(scale > 0 ? QStringLiteral(",%1").arg(scale) : QString());
    else if (scale >= 0) text += QStringLiteral("(*,%1)").arg(scale);
    return number(text, precision, scale);
  }
  // The precision is left unused, because Oracle counts FLOAT's precision in binary digits, not
  // decimal ones.
  if (n == QLatin1String("FLOAT")) return floating(text);
  if (n.contains(QLatin1String("CHAR")) && charLength > 0) return textType(text + QStringLiteral("(%1)").arg(charLength), charLength);
  return oracleType(text);
}

ColumnType postgresType(const QString& formatted) {
  const Parsed p = parse(formatted);
  const QString& n = p.name;
  if (n == QLatin1String("NUMERIC")) return number(formatted, p.first, p.second);
  // The digit counts are those for which every number fits: smallint ends at 32767, so it takes
  // all 4-digit numbers but not 99999. In the same way integer is sure of 9 digits and bigint of
  // 18.
  if (n == QLatin1String("SMALLINT")) return integer(formatted, 4);
  if (n == QLatin1String("INTEGER")) return integer(formatted, 9);
  if (n == QLatin1String("BIGINT")) return integer(formatted, 18);
  if (n == QLatin1String("REAL") || n == QLatin1String("DOUBLE PRECISION")) return floating(formatted);
  if (n == QLatin1String("CHARACTER VARYING") || n == QLatin1String("CHARACTER") || n == QLatin1String("BPCHAR"))
    return textType(formatted, p.first < 0 && n != QLatin1String("CHARACTER VARYING") ? 1 : p.first);
  if (n == QLatin1String("TEXT")) return textType(formatted, -1);
  if (n.startsWith(QLatin1String("TIMESTAMP"))) return of(formatted, Family::Date);
  // Unlike Oracle's, PostgreSQL's DATE is a day only, so it cannot stand in for a column that
  // needs the time.
  if (n == QLatin1String("DATE")) return of(formatted, Family::Date, false);
  if (n == QLatin1String("BYTEA")) return of(formatted, Family::Binary);
  return of(formatted, Family::Other);
}

// Types of family Other have no limits to compare, so they match only by the same text, ignoring
// case.
bool sameFamily(const ColumnType& a, const ColumnType& b) {
  if (a.family == Family::Other || b.family == Family::Other) return a.text.toUpper() == b.text.toUpper();
  return a.family == b.family;
}

// The comparison has a direction: a wider plant column passes, a narrower one does not. For a
// plant column NUMBER(10,2) and a needed NUMBER(15,3) the answer names both shortfalls: 8 digits
// before the point against 12, and 2 decimals against 3.
QString whyNotHeld(const ColumnType& plant, const ColumnType& needed) {
  if (!sameFamily(plant, needed)) return QStringLiteral("another kind of value");
  switch (needed.family) {
    case Family::Number: {
      // A needed NUMBER(15,3) fits, with 12 + 3 = 15 digits; NUMBER(16,3) makes 16 and does not. A
      // needed number without limits fails too, since its -1 is tested first.
      if (plant.floating) {
        // About 15 significant digits, every scale.
        const bool fits = !needed.floating && needed.integerDigits >= 0 && needed.scale >= 0 &&
                          needed.integerDigits + needed.scale <= 15;
        return fits || needed.floating ? QString() : QStringLiteral("binary floating point keeps about 15 digits");
      }
      // Of the decimal types only a NUMBER without precision and scale is accepted for a floating
      // value.
      if (needed.floating) return plant.integerDigits < 0 && plant.scale < 0 ? QString() : QStringLiteral("fixed digits");
      QStringList why;
      // A plant limit of -1 passes at once. A needed -1 against a limited plant column must be
      // caught separately, because as a plain number -1 would look smaller than the limit.
      if (plant.integerDigits >= 0 && (needed.integerDigits < 0 || plant.integerDigits < needed.integerDigits))
        why << (needed.integerDigits < 0 ? QStringLiteral("limited digits before the point")
                                          : QStringLiteral("%1 digit(s) before the point, %2 needed")
                                                .arg(plant.integerDigits)
                                                .arg(needed.integerDigits));
      if (plant.scale >= 0 && (needed.scale < 0 || plant.scale < needed.scale))
        why << (needed.scale < 0 ? QStringLiteral("limited decimals")
                                 : QStringLiteral("%1 decimal(s), %2 needed").arg(plant.scale).arg(needed.scale));
      return why.join(QStringLiteral(", "));
    }
    case Family::Text:
      if (plant.length >= 0 && (needed.length < 0 || plant.length < needed.length))
        return needed.length < 0 ? QStringLiteral("limited length")
                                 : QStringLiteral("%1 character(s), %2 needed").arg(plant.length).arg(needed.length);
      return {};
    case Family::Date: return needed.timeOfDay && !plant.timeOfDay ? QStringLiteral("no time of day") : QString();
    // No length is compared for binary columns, and for Other sameFamily has already required
    // equal texts.
    case Family::Binary:
    case Family::Other: return {};
  }
  return {};
}

}  // namespace erp
