// Whether a plant's column holds what the station writes, from the type its catalog gives: the
// SQLite and PostgreSQL forms run in the check tests; Oracle's catalog columns are read here.
#include "erp/plant_column_type.h"

#include <gtest/gtest.h>

namespace {

// Turns the values of Oracle's catalog columns into a column type and holds it against the type
// the station needs, with no database opened. The outcome is a reason text, empty when the column
// holds everything, and its exact wording is pinned here. The second test pins the declaration
// text that the same catalog type carries.
TEST(ColumnType, OraclesCatalogColumnsTellWhatAColumnHolds) {
  const struct {
    const char* dataType;
    int precision;   // DATA_PRECISION, -1 for null
    int scale;       // DATA_SCALE, -1 for null
    int charLength;  // CHAR_LENGTH
    const char* needed;
    // Several shortfalls are joined in one text, digits first: NUMBER(15,3) needs 15 - 3 = 12
    // digits before the point, so NUMBER(10,0) falls short with 10 digits and with 0 decimals.
    const char* why;  // empty: held
  } cases[] = {
      {"NUMBER", 15, 3, 0, "NUMBER(15,3)", ""},
      {"NUMBER", 18, 4, 0, "NUMBER(15,3)", ""},
      {"NUMBER", -1, -1, 0, "NUMBER(15,3)", ""},                              // NUMBER: any number
      {"NUMBER", -1, 0, 0, "NUMBER(15,3)", "0 decimal(s), 3 needed"},         // INTEGER
      {"NUMBER", 10, 0, 0, "NUMBER(15,3)", "10 digit(s) before the point, 12 needed, 0 decimal(s), 3 needed"},
      {"NUMBER", 10, 0, 0, "NUMBER(10)", ""},
      {"NUMBER", 9, 0, 0, "NUMBER(10)", "9 digit(s) before the point, 10 needed"},
      {"NUMBER", 38, 0, 0, "NUMBER", "limited digits before the point, limited decimals"},
      {"FLOAT", 126, -1, 0, "NUMBER(15,3)", ""},
      {"FLOAT", 126, -1, 0, "NUMBER(18,3)", "binary floating point keeps about 15 digits"},
      {"VARCHAR2", -1, -1, 30, "VARCHAR2(30)", ""},
      {"VARCHAR2", -1, -1, 4, "VARCHAR2(30)", "4 character(s), 30 needed"},
      {"CHAR", -1, -1, 1, "CHAR(1)", ""},
      {"VARCHAR2", -1, -1, 4000, "CLOB", "limited length"},
      {"CLOB", -1, -1, 0, "VARCHAR2(4000)", ""},
      {"DATE", -1, -1, 0, "DATE", ""},
      {"TIMESTAMP(6)", -1, 6, 0, "DATE", ""},
      {"DATE", -1, -1, 0, "VARCHAR2(60)", "another kind of value"},
      {"NUMBER", 10, 0, 0, "VARCHAR2(60)", "another kind of value"},
  };
  for (const auto& c : cases) {
    // Rows can share this label, as the first two do; precision and scale are not in it.
    SCOPED_TRACE(std::string(c.dataType) + " for " + c.needed);
    const erp::ColumnType plant = erp::oracleCatalogType(c.dataType, c.precision, c.scale, c.charLength);
    // The plant's type goes first: swapped, VARCHAR2(4) against VARCHAR2(30) would count as held.
    EXPECT_EQ(erp::whyNotHeld(plant, erp::oracleType(c.needed)).toStdString(), c.why);
  }
}

TEST(ColumnType, OraclesCatalogTypesAreShownAsDeclared) {
  EXPECT_EQ(erp::oracleCatalogType("NUMBER", 15, 3, 0).text, "NUMBER(15,3)");
  EXPECT_EQ(erp::oracleCatalogType("NUMBER", 10, 0, 0).text, "NUMBER(10)");
  // A null precision with scale 0 keeps the star, since plain NUMBER would hide that decimals are
  // lost.
  EXPECT_EQ(erp::oracleCatalogType("NUMBER", -1, 0, 0).text, "NUMBER(*,0)");
  EXPECT_EQ(erp::oracleCatalogType("VARCHAR2", -1, -1, 4).text, "VARCHAR2(4)");
  EXPECT_EQ(erp::oracleCatalogType("DATE", -1, -1, 0).text, "DATE");
}

}  // namespace
