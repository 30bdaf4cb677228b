#include "weighing/fonte_balancas_db.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "weighing/carregar_parametrizacao.h"

namespace weighing {

namespace {

void parametrosEstacao(db::Query& q, int codigoEmpresa, const QString& nomeEstacao) {
  q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(codigoEmpresa);
  q.paramByName(QStringLiteral("NOME_ESTACAO")).setText(nomeEstacao);
}

int inteiro(const db::Query& q, const char* coluna) {
  return static_cast<int>(q.fieldByName(QLatin1String(coluna)).asInteger());
}

}  // namespace

FonteBalancasBanco::FonteBalancasBanco(db::Database& database, int codigoEmpresa, QString nomeEstacao)
    : database_(database), codigoEmpresa_(codigoEmpresa), nomeEstacao_(std::move(nomeEstacao)) {}

std::vector<LinhaBalanca> FonteBalancasBanco::balancas() {
  db::Query q(database_);
  q.setSql(sqlQryBalanca());
  parametrosEstacao(q, codigoEmpresa_, nomeEstacao_);
  q.open();
  std::vector<LinhaBalanca> linhas;
  for (; !q.eof(); q.next()) {
    LinhaBalanca l;
    l.descricaoBalanca = q.fieldByName(QStringLiteral("DESCRICAO_BALANCA")).asString();
    l.idBalanca = q.fieldByName(QStringLiteral("ID_BALANCA")).asInteger();
    l.idParametroBalancaItem = q.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger();
    l.porta = q.fieldByName(QStringLiteral("PORTA")).asString();
    l.idParametroBalanca = q.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA")).asInteger();
    l.indice = inteiro(q, "INDICE");
    l.padrao = inteiro(q, "PADRAO");
    l.codigoEmpresa = inteiro(q, "CODIGO_EMPRESA");
    l.nomeModeloBalanca = q.fieldByName(QStringLiteral("NOME_MODELO_BALANCA")).asString();
    linhas.push_back(l);
  }
  return linhas;
}

std::vector<LinhaListaBalanca> FonteBalancasBanco::listaBalancas() {
  db::Query q(database_);
  q.setSql(sqlListaBalanca());
  parametrosEstacao(q, codigoEmpresa_, nomeEstacao_);
  q.open();
  std::vector<LinhaListaBalanca> lista;
  for (; !q.eof(); q.next()) {
    LinhaListaBalanca l;
    l.porta = q.fieldByName(QStringLiteral("PORTA")).asString();
    l.idParametroBalancaItem = q.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger();
    l.indice = inteiro(q, "INDICE");
    lista.push_back(l);
  }
  return lista;
}

TParametrizacaoPeriferico FonteBalancasBanco::carregarParametrizacao(qint64 idParametroBalancaItem) {
  return CarregarParametrizacaoPeriferico(database_, codigoEmpresa_, nomeEstacao_, idParametroBalancaItem);
}

void FonteBalancasBanco::setarPortaSerialBalanca(std::optional<qint64> idParametroBalancaItem, const QString& porta) {
  db::Query q(database_);
  q.setSql(kBlocoSetarPortaSerial);
  auto& item = q.paramByName(QStringLiteral("p_id_parametro_balanca_item"));
  if (idParametroBalancaItem) item.setFloat(static_cast<double>(*idParametroBalancaItem));
  else item.setNull(db::FieldType::Float);
  q.paramByName(QStringLiteral("p_porta")).setText(porta);
  q.execSql();
}

}  // namespace weighing
