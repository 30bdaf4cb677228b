#include "station/sessao_estacao.h"

#include "platform/db/database.h"
#include "platform/db/query.h"

namespace station {

SessaoEstacaoBanco::SessaoEstacaoBanco(db::Database& database, const QString& usuario, qint64 idLinha,
                                       qint64 idProcesso, std::shared_ptr<weighing::FonteBalancas> fonte)
    : database_(database), usuario_(usuario.toUpper()), linha_(std::make_unique<db::Query>(database)),
      processo_(std::make_unique<db::Query>(database)), idProcesso_(idProcesso), fonte_(std::move(fonte)) {
  linha_->setSql(QStringLiteral(
      "SELECT /*PRG# 4901*/ L.* FROM ZENTA_PCP.LINHA_PRODUCAO L "
      "WHERE L.ATIVA = 1 AND EXISTS (SELECT 1 FROM ZENTA_PCP.USUARIO_LINHA_PRODUCAO U "
      "WHERE U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO AND U.USUARIO = :USUARIO) ORDER BY L.DESCRICAO"));
  linha_->paramByName(QStringLiteral("USUARIO")).setText(usuario_);
  linha_->open();
  if (!linha_->locate(QStringLiteral("ID_LINHA_PRODUCAO"), idLinha)) linha_->first();
  origem_ = linha_->isEmpty() ? QString() : linha_->fieldByName(QStringLiteral("TIPO_PROCESSO")).asString();
  codigoUsuario_ = database_.connection().selectValue(
      QStringLiteral("SELECT CODIGO_FUNCIONARIO FROM ZENTA_RH.FUNCIONARIO WHERE UPPER(USERNAME) = :U"),
      {{QStringLiteral("U"), usuario_}});
  reabrirProcessos();
}

SessaoEstacaoBanco::~SessaoEstacaoBanco() = default;

void SessaoEstacaoBanco::reabrirProcessos() {
  processo_->close();
  processo_->setSql(QStringLiteral(
      "SELECT /*PRG# 4901*/ LP.ID_PROCESSO, P.DESCRICAO, LP.TIPO_PROCESSO FROM "
      "(SELECT X.ID_PROCESSO, X.SEQUENCIA, L.TIPO_PROCESSO FROM ZENTA_PCP.LINHA_PRODUCAO_PROCESSO X "
      "JOIN ZENTA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = X.ID_LINHA_PRODUCAO "
      "WHERE X.ID_LINHA_PRODUCAO = :ID_LINHA) LP JOIN ZENTA_PCP.PROCESSO P ON P.ID_PROCESSO = LP.ID_PROCESSO "
      "ORDER BY LP.SEQUENCIA"));
  processo_->paramByName(QStringLiteral("ID_LINHA"))
      .setFloat(linha_->isEmpty() ? 0 : linha_->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat());
  processo_->open();
  if (idProcesso_ == 0 || !processo_->locate(QStringLiteral("ID_PROCESSO"), idProcesso_)) processo_->first();
}

bool SessaoEstacaoBanco::selecionarLinha(const QVariant& idLinha) {
  if (!linha_->locate(QStringLiteral("ID_LINHA_PRODUCAO"), idLinha)) return false;
  origem_ = linha_->fieldByName(QStringLiteral("TIPO_PROCESSO")).asString();
  idProcesso_ = 0;
  reabrirProcessos();
  return true;
}

bool SessaoEstacaoBanco::selecionarProcesso(const QVariant& idProcesso) {
  return processo_->locate(QStringLiteral("ID_PROCESSO"), idProcesso);
}

QString SessaoEstacaoBanco::tipoPermissaoEstorno() { return direitoEstorno(QStringLiteral("TIPO_PERMISSAO_ESTORNO")); }

QString SessaoEstacaoBanco::formaLeituraEstorno() { return direitoEstorno(QStringLiteral("FORMA_LEITURA")); }

QString SessaoEstacaoBanco::direitoEstorno(const QString& coluna) {
  if (linha_->isEmpty()) return {};
  // The user's name is compared without regard to case.
  return db::toText(database_.connection().selectValue(
      QStringLiteral("SELECT ") + coluna +
          QStringLiteral(" FROM ZENTA_PCP.PARAMETRO_USUARIO_ESTORNO WHERE UPPER(USUARIO) = :U AND CODIGO_EMPRESA = :E"),
      {{QStringLiteral("U"), usuario_},
       {QStringLiteral("E"), linha_->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger()}}));
}

}  // namespace station
