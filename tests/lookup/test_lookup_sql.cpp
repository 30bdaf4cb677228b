// The SQL text of the lookup dialog: wrapping, markers, conditions and ordering.
#include "lookup/lookup_sql.h"
#include "platform/db/error.h"
#include "qt_gtest.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace lookup;

namespace {

TEST(LookupSql, WrapsTheCallersLinesWithTheMarkers) {
  EXPECT_EQ(sqlInicial("SELECT A,\r\n B FROM T", ""),
            (QStringList{"SELECT * FROM (", "SELECT A,", " B FROM T", ")", "/* Clausula WHERE */",
                         "/* Clausula ORDER BY */"}));
  EXPECT_EQ(sqlInicial("SELECT A FROM T", "  Nome \"X\" ").last(), "ORDER BY \"Nome \"\"X\"\"\"");
}

TEST(LookupSql, IdentifiersDoubleTheirQuotes) {
  EXPECT_EQ(identificador("CODIGO"), "\"CODIGO\"");
  EXPECT_EQ(identificador("A\"B"), "\"A\"\"B\"");
  EXPECT_EQ(identificador("\"); DROP TABLE T; --"), "\"\"\"); DROP TABLE T; --\"");
}

TEST(LookupSql, AConditionReplacesThePreviousOneAndKeepsTheOrdering) {
  QStringList sql = sqlInicial("SELECT A FROM T", "");
  sql = comOrdenacao(sql, "A");
  sql = comCondicao(sql, "WHERE \"A\" = :P");
  sql = comCondicao(sql, "WHERE \"A\" > :P");
  EXPECT_EQ(sql, (QStringList{"SELECT * FROM (", "SELECT A FROM T", ")", "/* Clausula WHERE */", "WHERE \"A\" > :P",
                              "/* Clausula ORDER BY */", "ORDER BY \"A\""}));
  sql = comOrdenacao(sql, "B");
  EXPECT_EQ(sql.mid(4), (QStringList{"WHERE \"A\" > :P", "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
  EXPECT_EQ(sql.filter("ORDER BY \"").size(), 1);
}

TEST(LookupSql, TheLastMarkersAreTheDialogsOwn) {
  // The caller's text may hold marker lines of its own; a column named like a marker is no marker.
  QStringList sql = sqlInicial("SELECT X AS \"/* Clausula WHERE */\"\n/* Clausula WHERE */\nFROM T", "");
  sql = comOrdenacao(sql, "/* Clausula ORDER BY */");
  sql = comCondicao(sql, "WHERE \"/* Clausula WHERE */\" = :P");
  sql = comOrdenacao(sql, "X");
  sql = comCondicao(sql, "WHERE \"X\" = :P");
  EXPECT_EQ(sql, (QStringList{"SELECT * FROM (", "SELECT X AS \"/* Clausula WHERE */\"", "/* Clausula WHERE */",
                              "FROM T", ")", "/* Clausula WHERE */", "WHERE \"X\" = :P", "/* Clausula ORDER BY */",
                              "ORDER BY \"X\""}));
  EXPECT_THROW(comCondicao({"SELECT 1 FROM DUAL"}, "WHERE 1 = 1"), std::logic_error);
}

TEST(LookupSql, ConditionsByOperatorAndCase) {
  struct Case {
    Caixa caixa;
    int operador;
    const char* texto;
    const char* linha;
    QVariant valor;
  };
  const std::vector<Case> cases{
      {Caixa::Maiusculas, 0, " carne ", "WHERE Upper(\"D\") LIKE :P ESCAPE '\\'", "CARNE%"},
      {Caixa::Minusculas, 1, "CARNE", "WHERE Lower(\"D\") LIKE :P ESCAPE '\\'", "%carne"},
      {Caixa::Identico, 2, "Carne", "WHERE \"D\" LIKE :P ESCAPE '\\'", "%Carne%"},
      {Caixa::Maiusculas, 2, "100%_a\\b", "WHERE Upper(\"D\") LIKE :P ESCAPE '\\'", "%100\\%\\_A\\\\B%"},
      {Caixa::Maiusculas, 3, "x' OR 1=1 --", "WHERE Upper(\"D\") = :P", "X' OR 1=1 --"},
      {Caixa::Identico, 4, "b", "WHERE \"D\" < :P", "b"},
      {Caixa::Identico, 5, "b", "WHERE \"D\" <= :P", "b"},
      {Caixa::Identico, 6, "b", "WHERE \"D\" > :P", "b"},
      {Caixa::Identico, 7, "b", "WHERE \"D\" >= :P", "b"},
      {Caixa::Identico, 8, "b", "WHERE \"D\" <> :P", "b"},
      {Caixa::Identico, 3, "   ", "WHERE \"D\" = :P", QVariant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texto);
    const Condicao k = condicao("D", db::FieldType::Text, c.caixa, c.operador, c.texto, "P");
    EXPECT_EQ(k.linha, c.linha);
    EXPECT_EQ(k.valor, c.valor);
    EXPECT_EQ(k.tipo, db::FieldType::Text);
  }
  EXPECT_THROW(condicao("D", db::FieldType::Text, Caixa::Identico, 9, "x", "P"), std::invalid_argument);
}

TEST(LookupSql, IdenticalComparisonsFollowTheColumnType) {
  const Condicao n = condicao("N", db::FieldType::Float, Caixa::Identico, 3, " 12.5 ", "P");
  EXPECT_EQ(n.tipo, db::FieldType::Float);
  EXPECT_EQ(n.valor.toDouble(), 12.5);
  EXPECT_THROW(condicao("N", db::FieldType::Integer, Caixa::Identico, 6, "doze", "P"), db::Error);
  const Condicao d = condicao("D", db::FieldType::DateTime, Caixa::Identico, 7, "15/12/2026", "P");
  EXPECT_EQ(d.tipo, db::FieldType::DateTime);
  EXPECT_EQ(d.valor.toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
  EXPECT_THROW(condicao("D", db::FieldType::DateTime, Caixa::Identico, 3, "2026-13-45", "P"), db::Error);
  // With a case option the column is compared as text, like the database's Upper of a number.
  EXPECT_EQ(condicao("N", db::FieldType::Float, Caixa::Maiusculas, 3, "doze", "P").valor, QVariant("DOZE"));
  // LIKE compares the text form of any column.
  EXPECT_EQ(condicao("N", db::FieldType::Float, Caixa::Identico, 0, "12", "P").valor, QVariant("12%"));
}

TEST(LookupSql, TheSearchParameterAvoidsTheCallersNames) {
  EXPECT_EQ(nomeParametroLivre("SELECT A FROM T"), "PESQUISA_TEXTO");
  EXPECT_EQ(nomeParametroLivre("SELECT A FROM T WHERE B = :pesquisa_texto"), "PESQUISA_TEXTO2");
  EXPECT_EQ(nomeParametroLivre("SELECT ':PESQUISA_TEXTO' FROM T"), "PESQUISA_TEXTO") << "a literal is no parameter";
}

}  // namespace
