#pragma once
// Column types of a plant database as its own catalog gives them (an Oracle type with precision,
// scale and length; a SQLite declared type; a PostgreSQL type), and whether a column of one type
// holds every value that a column of another type holds.
#include <QString>

namespace erp {

struct ColumnType {
  enum class Family { Number, Text, Date, Binary, Other };
  QString text;              // as the catalog gives it, for messages
  Family family = Family::Other;
  int integerDigits = -1;    // numbers: digits before the point (-1: no limit)
  int scale = -1;            // numbers: digits after the point (-1: no limit)
  bool floating = false;     // binary floating point: about 15 significant digits
  int length = -1;           // texts: characters (-1: no limit)
  bool timeOfDay = true;     // dates: also hold the time of day
};

// "NUMBER(15,3)", "NUMBER", "INTEGER", "VARCHAR2(30)", "VARCHAR2(30 CHAR)", "CHAR(1)", "DATE",
// "CLOB", "BLOB"; also the declared types a plant file carries (the same texts, or SQLite's own
// "TEXT", "REAL", "INT").
ColumnType oracleType(const QString& declared);

// Oracle's catalog: ALL_TAB_COLUMNS.DATA_TYPE, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH (a null
// precision or scale is passed as -1).
ColumnType oracleCatalogType(const QString& dataType, int precision, int scale, int charLength);

// PostgreSQL's format_type(): "numeric(15,3)", "numeric", "integer", "bigint", "character
// varying(4)", "text", "character(1)", "timestamp(0) without time zone", "date", "bytea" ...
ColumnType postgresType(const QString& formatted);

// Empty when a column of type `plant` holds every value of `needed`; else why not (the families
// differ, or too few digits or characters).
QString whyNotHeld(const ColumnType& plant, const ColumnType& needed);
bool sameFamily(const ColumnType& a, const ColumnType& b);

}  // namespace erp
