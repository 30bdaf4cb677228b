/*
 * Checks the translation from Oracle's SQL to SQLite's purely as text, without opening a database.
 * A table of statement pairs goes through rewriteStatement, and a second table holds constructs
 * that it must refuse with an error naming them. The remaining tests cover the helpers that work
 * on the same SQL: collecting parameter names, splitting a script into statements and cutting text
 * into tokens.
 */
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/sql_lexer.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>
#include "support/nome_caso.h"

using db::rewriteStatement;

namespace {

// One statement as the application writes it and the text expected from the rewrite, both as
// UTF-8.
struct RewriteCase {
  const char* oracle;
  const char* sqlite;
};

class Rewrites : public ::testing::TestWithParam<RewriteCase> {};

// Both sides are simplified, which reduces each run of white space to one blank, so the pairs fix
// the words and their order but not the spacing.
TEST_P(Rewrites, ProduceTheNativeText) {
  EXPECT_EQ(rewriteStatement(QString::fromUtf8(GetParam().oracle)).sql.simplified(),
            QString::fromUtf8(GetParam().sqlite).simplified());
}

// Some results need a reason. START WITH 10 INCREMENT BY 2 stores 8 as the last value, so the
// first draw gives 8 + 2 = 10. In date arithmetic 1/24 becomes 1.0/24, because SQLite divides
// whole numbers to 0. COALESCE lets || pass over a NULL side, and NULLIF turns an empty result
// back into NULL. A minus becomes ORA_MINUS where SYSDATE takes part; PESO - TARA stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Dialect, Rewrites,
    ::testing::Values(
        RewriteCase{"select RAZAO_SOCIAL NOME from ZENTA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
                    "SELECT RAZAO_SOCIAL NOME FROM ZENTA_FIS__EMPRESA WHERE CODIGO_EMPRESA=:EMPRESA"},
        // literals, quoted identifiers and comments are never touched
        RewriteCase{"SELECT 'zenta.x sysdate' \"Data\" /*PRG# 4902*/ FROM DUAL -- zenta_pcp.y",
                    "SELECT 'zenta.x sysdate' \"Data\" /*PRG# 4902*/ FROM DUAL -- zenta_pcp.y"},
        RewriteCase{"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT SYSDATE() \"Data\" FROM DUAL"},
        RewriteCase{"select user \"USER\" from dual", "SELECT ORACLE_USER() \"USER\" FROM DUAL"},
        RewriteCase{"SELECT zenta_pcp.sq_lote_entrada.nextval ID FROM dual",
                    "SELECT NEXTVAL('ZENTA_PCP.SQ_LOTE_ENTRADA') ID FROM DUAL"},
        RewriteCase{"SELECT sq_x.CURRVAL FROM DUAL", "SELECT CURRVAL('SQ_X') FROM DUAL"},
        RewriteCase{"delete zenta.zenta_session where name like '*BDE*%'",
                    "DELETE FROM ZENTA__ZENTA_SESSION WHERE NAME LIKE '*BDE*%'"},
        RewriteCase{"DELETE FROM ZENTA.CLAUSULA_IN WHERE CHAVE = :Chave",
                    "DELETE FROM ZENTA__CLAUSULA_IN WHERE CHAVE = :CHAVE"},
        RewriteCase{"SELECT a FROM t MINUS SELECT a FROM u", "SELECT A FROM T EXCEPT SELECT A FROM U"},
        // A plant file's transaction already holds the write lock a row lock asks for.
        RewriteCase{"SELECT id FROM zenta_pcp.pre_etiqueta WHERE id = :id FOR UPDATE",
                    "SELECT ID FROM ZENTA_PCP__PRE_ETIQUETA WHERE ID = :ID"},
        RewriteCase{"SELECT a FROM t FOR UPDATE OF t.a, b NOWAIT", "SELECT A FROM T"},
        RewriteCase{"SELECT a FROM t FOR UPDATE WAIT 5", "SELECT A FROM T"},
        RewriteCase{"SELECT a FROM t ORDER BY a FETCH FIRST 5 ROWS ONLY", "SELECT A FROM T ORDER BY A LIMIT 5"},
        RewriteCase{"SELECT L.ID FROM ZENTA_PCP.LINHA L", "SELECT L.ID FROM ZENTA_PCP__LINHA L"},
        RewriteCase{"SELECT ZENTA_PCP.LINHA.ID FROM ZENTA_PCP.LINHA", "SELECT ZENTA_PCP__LINHA.ID FROM ZENTA_PCP__LINHA"},
        RewriteCase{"SELECT a || b FROM t", "SELECT NULLIF(COALESCE(A,'') || COALESCE(B,''),'') FROM T"},
        RewriteCase{"SELECT f(a) || 'x' || t.c FROM t",
                    "SELECT NULLIF(COALESCE(F(A),'') || COALESCE('x','') || COALESCE(T.C,''),'') FROM T"},
        RewriteCase{"SELECT SYSDATE - 1 FROM DUAL", "SELECT ORA_MINUS(SYSDATE(), 1) FROM DUAL"},
        RewriteCase{"SELECT (SYSDATE - DATA_ETIQUETA) * 86400 FROM T",
                    "SELECT ( ORA_MINUS(SYSDATE(), DATA_ETIQUETA) ) * 86400 FROM T"},
        RewriteCase{"SELECT SYSDATE - 1/24 - 2 FROM DUAL", "SELECT ORA_MINUS(ORA_MINUS(SYSDATE(), 1.0/24), 2) FROM DUAL"},
        RewriteCase{"SELECT PESO - TARA, -1 FROM T", "SELECT PESO - TARA, -1 FROM T"},
        RewriteCase{"CREATE TABLE IF NOT EXISTS ZENTA.T (A NUMBER)", "CREATE TABLE IF NOT EXISTS ZENTA__T (A NUMBER)"},
        RewriteCase{"CREATE SEQUENCE ZENTA_PCP.SQ_PALLET START WITH 10 INCREMENT BY 2",
                    "INSERT INTO SYS_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES ('ZENTA_PCP.SQ_PALLET', 8, 2)"}),
    [](const ::testing::TestParamInfo<RewriteCase>& info) { return test_support::nomeDeCaso(info.param.oracle, info.index); });

TEST(Dialect, RefusesWhatItCannotTranslateAndNamesIt) {
  // The second text must appear in the error message, so that whoever reads it can find the
  // construct; unit names appear there in capitals.
  const struct {
    const char* sql;
    const char* named;
  } cases[] = {
      {"SELECT * FROM a, b WHERE a.id = b.id(+)", "(+)"},
      {"SELECT * FROM t WHERE ROWNUM <= 3", "ROWNUM"},
      {"SELECT * FROM t FOR UPDATE SKIP LOCKED", "SKIP LOCKED"},
      {"SELECT zenta.pkg_nada.funcao(1) FROM dual", "ZENTA.PKG_NADA.FUNCAO"},
      {"SELECT * FROM t CONNECT BY PRIOR a = b", "CONNECT BY"},
  };
  for (const auto& c : cases) {
    try {
      // The result is dropped, since only the error counts; getting past this call means that the
      // statement was accepted.
      rewriteStatement(QString::fromUtf8(c.sql));
      ADD_FAILURE() << "accepted: " << c.sql;
    } catch (const db::Error& e) {
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named))) << e.what();
    }
  }
}

TEST(Dialect, ParameterNamesInOrderOfFirstUseIgnoringCommentsAndLiterals) {
  const QString sql = "SELECT :b, ':x', :A /* :y */ FROM t WHERE c = :B -- :z\n AND d = :1";
  // :B repeats :b, so it adds nothing and the first spelling stays. :x stands in a literal, :y and
  // :z in comments, and none of them counts. The rewrite lists the same parameters in capitals, to
  // match the text it produces.
  EXPECT_EQ(db::parameterNames(sql), (QStringList{"b", "A", "1"}));
  EXPECT_EQ(rewriteStatement(sql).params, (QStringList{"B", "A", "1"}));
}

TEST(Dialect, ScriptSplittingKeepsTriggersWhole) {
  const QString script =
      "CREATE TABLE t (a NUMBER); -- one\n"
      "INSERT INTO t VALUES (';');\n"
      "CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n  DELETE FROM t WHERE a = 1;\nEND;\n/\n"
      "BEGIN x.y(1); END;\n/\n"
      "-- only a comment\n";
  const auto parts = db::splitScript(script);
  // Four statements: the semicolons in the literal and in the trigger's body do not split, a line
  // with only a slash ends a block, and the closing comment yields no part. The check must stop
  // the test, because parts is indexed below.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[1], "INSERT INTO t VALUES (';')");
  // A trigger or block keeps the semicolon after END, which belongs to it, while a plain statement
  // such as the INSERT loses its own.
  EXPECT_TRUE(parts[2].startsWith("CREATE TRIGGER") && parts[2].endsWith("END;"));
  EXPECT_EQ(parts[3], "BEGIN x.y(1); END;");
}

TEST(Dialect, TokenizerGivesTheInputBack) {
  const QString sql = "SELECT 'it''s', \"Q\"\"\", 1.5e3, :p, a||b /* c */ -- d\n FROM x";
  QString joined;
  // White space and comments have to come out as tokens too, and quoted text with its doubled
  // quotes intact; otherwise the joined text would differ from the input.
  for (const auto& t : db::tokenize(sql)) joined += t.text;
  EXPECT_EQ(joined, sql);
}

}  // namespace
