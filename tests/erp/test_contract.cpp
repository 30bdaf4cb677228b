// The station's contract with the plant database: read from the station's statements, kept in
// docs/, and holding the station to Oracle SQL.
#include "erp/contract.h"
#include "erp/stored_units.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace erp::contract;

namespace {

QString sourceDir() { return qEnvironmentVariable("SAIDA_SOURCE_DIR"); }
QString documentPath() { return QDir(sourceDir()).filePath(QStringLiteral("docs/plant-database-contract.md")); }

QString readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList sorted(const QSet<QString>& s) {
  QStringList l(s.begin(), s.end());
  l.sort();
  return l;
}

// A small stand-in: two tables and a sequence.
StandIn standIn() {
  StandIn s;
  s.tables["ZENTA_PCP.CAIXA"] = {{"ID", "NUMBER(10)"}, {"PESO", "NUMBER(12,3)"}, {"LINHA", "NUMBER(10)"},
                                 {"DATA", "DATE"}, {"NADA", "VARCHAR2(10)"}};
  s.tables["ZENTA_PCP.LINHA"] = {{"ID", "NUMBER(10)"}, {"DESCRICAO", "VARCHAR2(60)"}};
  s.sequences.insert("ZENTA_PCP.SQ_CAIXA");
  return s;
}

Scan scan(const char* source) {
  Scan s;
  scanText(QString::fromUtf8(source), QStringLiteral("f.cpp"), standIn(), s);
  return s;
}

TEST(ContractScan, TellsHowEachNameIsUsed) {
  erp::registerStoredUnits();
  const Scan s = scan(R"cpp(
    c.execute(QStringLiteral("INSERT INTO ZENTA_PCP.CAIXA (ID, PESO) VALUES (:ID, :PESO)"), {{"ID", 1}});
    c.execute(QStringLiteral("UPDATE ZENTA_PCP.CAIXA SET LINHA = :L WHERE ID = :ID"));
    q.setSql(QStringList{QStringLiteral("SELECT C.DATA, L.DESCRICAO FROM ZENTA_PCP.CAIXA C"),
                         QStringLiteral(" JOIN ZENTA_PCP.LINHA L ON L.ID = C.LINHA")});
    sql += QStringLiteral(" AND C.PESO > 0");   // a fragment of the statement above
    c.select("SELECT ID FROM zenta_pcp.linha WHERE id = :id FOR UPDATE");
    id = ProximoSequencial(QStringLiteral("ZENTA_PCP.SQ_CAIXA"));
    c.execute("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(:e); END;");
    c.execute("DELETE ZENTA_PCP.CAIXA WHERE ID = 1");
    const char* mensagem = "Peso da caixa inválido";   // not SQL
  )cpp");
  const auto uses = [&](const char* name) {
    const auto it = s.names.find(QString::fromLatin1(name));
    return it == s.names.end() ? QStringList{"(absent)"} : sorted(it->second.uses);
  };
  EXPECT_EQ(uses("ZENTA_PCP.CAIXA"), (QStringList{"delete", "insert", "read", "update"}));
  EXPECT_EQ(uses("ZENTA_PCP.CAIXA.ID"), (QStringList{"insert", "read"}));
  EXPECT_EQ(uses("ZENTA_PCP.CAIXA.PESO"), (QStringList{"insert", "read"}));
  EXPECT_EQ(uses("ZENTA_PCP.CAIXA.LINHA"), (QStringList{"read", "update"}));
  EXPECT_EQ(uses("ZENTA_PCP.CAIXA.DATA"), QStringList{"read"});
  EXPECT_EQ(uses("ZENTA_PCP.CAIXA.NADA"), QStringList{"(absent)"});
  EXPECT_EQ(uses("ZENTA_PCP.LINHA"), (QStringList{"lock", "read"}));
  EXPECT_EQ(uses("ZENTA_PCP.LINHA.DESCRICAO"), QStringList{"read"});
  EXPECT_EQ(uses("ZENTA_PCP.SQ_CAIXA"), QStringList{"nextval"});
  EXPECT_EQ(uses("ZENTA.PKG_ZENTA.SET_EMPRESA"), QStringList{"call"});
  EXPECT_EQ(s.names.at("ZENTA_PCP.SQ_CAIXA").kind, Kind::Sequence);
  EXPECT_EQ(s.names.at("ZENTA.PKG_ZENTA.SET_EMPRESA").kind, Kind::Unit);
  EXPECT_EQ(s.names.at("ZENTA_PCP.CAIXA").places.first(), "f.cpp:2");
}

TEST(ContractScan, NamesTheStandInDoesNotHoldAreUnknown) {
  erp::registerStoredUnits();
  const Scan s = scan(R"cpp(
    c.select("SELECT C.INVENTADA, C.ID FROM ZENTA_PCP.CAIXA C JOIN ZENTA_PCP.OUTRA O ON O.ID = C.ID");
    c.execute("BEGIN ZENTA.SET_ROLE(:r, :s); END;");
  )cpp");
  for (const char* name : {"ZENTA_PCP.CAIXA.INVENTADA", "ZENTA_PCP.OUTRA", "ZENTA.SET_ROLE"}) {
    ASSERT_TRUE(s.names.count(name)) << name;
    EXPECT_EQ(s.names.at(name).kind, Kind::Unknown) << name;
  }
}

TEST(ContractDocument, KeepsTheHandWrittenSourceAcrossARegeneration) {
  erp::registerStoredUnits();
  Scan s = scan(R"cpp(c.select("SELECT ID, PESO FROM ZENTA_PCP.CAIXA");)cpp");
  Contract previous;
  previous.used["ZENTA_PCP.CAIXA"].source = NamedByErp;
  previous.used["ZENTA_PCP.CAIXA.PESO"].source = Assumed;
  previous.unusedColumns["ZENTA_PCP.CAIXA.NADA"].source = QStringLiteral("kept for the reports");
  const Contract c = parse(render(build(s, standIn(), previous)));
  EXPECT_EQ(c.used.at("ZENTA_PCP.CAIXA").source, NamedByErp);
  EXPECT_EQ(c.used.at("ZENTA_PCP.CAIXA.PESO").source, Assumed);
  EXPECT_EQ(c.used.at("ZENTA_PCP.CAIXA.PESO").type, "NUMBER(12,3)");
  EXPECT_EQ(c.used.at("ZENTA_PCP.CAIXA.ID").source, ToClassify) << "a new name must be classified by hand";
  EXPECT_EQ(c.unusedColumns.at("ZENTA_PCP.CAIXA.NADA").source, "kept for the reports");
  EXPECT_EQ(c.unusedColumns.at("ZENTA_PCP.LINHA.DESCRICAO").source, ToClassify);
  EXPECT_EQ(sorted(c.used.at("ZENTA_PCP.CAIXA").uses), QStringList{"read"});
}

// The document in docs/ is what the station's statements use today, and every name in it is
// classified; the stand-in keeps no column without a reason.
TEST(Contract, DocumentMatchesTheStatements) {
  erp::registerStoredUnits();
  const QString document = readFile(documentPath());
  ASSERT_FALSE(document.isEmpty()) << documentPath().toStdString();
  const Contract c = generate(sourceDir(), document);
  for (const auto& [name, e] : c.used) {
    EXPECT_NE(e.kind, Kind::Unknown) << name.toStdString() << " (used at " << e.places.join(", ").toStdString()
                                     << ") is not in the stand-in's schema or units";
    EXPECT_NE(e.source, ToClassify) << name.toStdString() << " (used at " << e.places.join(", ").toStdString()
                                    << "): mark it \"" << NamedByErp.toStdString() << "\" or \""
                                    << Assumed.toStdString() << "\" in docs/plant-database-contract.md";
  }
  for (const auto& [name, e] : c.unusedColumns)
    EXPECT_NE(e.source, ToClassify) << name.toStdString()
                                    << ": no station statement uses this stand-in column; drop it from erp/sql or say "
                                       "in docs/plant-database-contract.md why it stays";
  EXPECT_TRUE(render(c) == document)
      << "docs/plant-database-contract.md is out of date: run `build/erp/plantdb contract docs/plant-database-contract.md`";
  EXPECT_TRUE(render(builtIn()) == document) << "the contract compiled into the station is not the one in docs/";
}

// Station SQL is Oracle SQL: it calls Oracle's functions only, never one of the plant layer's.
TEST(Contract, StationSqlCallsOnlyOraclesFunctions) {
  erp::registerStoredUnits();
  static const QSet<QString> oracle{
      "NVL", "NVL2", "DECODE", "TO_CHAR", "TO_DATE", "TO_NUMBER", "TRUNC", "ROUND", "RPAD", "LPAD", "TRIM",
      "LTRIM", "RTRIM", "INSTR", "SUBSTR", "LENGTH", "UPPER", "LOWER", "INITCAP", "REPLACE", "CONCAT", "CHR",
      "ASCII", "MOD", "FLOOR", "CEIL", "SIGN", "POWER", "ABS", "ADD_MONTHS", "LAST_DAY", "MONTHS_BETWEEN",
      "GREATEST", "LEAST", "COALESCE", "NULLIF", "COUNT", "SUM", "MAX", "MIN", "AVG", "CAST", "EXTRACT",
      "ROW_NUMBER"};
  Scan s;
  generate(sourceDir(), readFile(documentPath()), &s);
  for (const FunctionCall& f : s.functions)
    EXPECT_TRUE(oracle.contains(f.name)) << f.name.toStdString() << " at " << f.place.toStdString()
                                         << " is not an Oracle function";
}

}  // namespace
