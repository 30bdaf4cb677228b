/*
 * Answers what the station screen asks about its session straight from the open login form, so
 * that the screen and the login work on the same datasets and fields. The one thing held here is
 * the source of scales, which is built for a company and pointed at the current one when it is
 * asked for. The login is kept by reference and must outlive this object.
 */
#include "station/sessao_login.h"

#include "host/login_form.h"
#include "host/session_services.h"
#include "platform/db/query.h"

namespace station {

SessaoLogin::SessaoLogin(host::TF_ImpressaoEtiquetasLogin& login)
    : login_(login), fonte_(host::dataBase(), login.codigoEmpresaLinha(), host::NomeEstacao()) {}

db::Query& SessaoLogin::Q_Linha() { return *login_.Q_Linha; }
db::Query& SessaoLogin::Q_Processo() { return *login_.Q_Processo; }

// Selects again the line that is already selected, because the login reopens the processes as part
// of choosing a line.
void SessaoLogin::reabrirProcessos() { login_.selecionaLinha(login_.idLinha()); }

bool SessaoLogin::selecionarLinha(const QVariant& idLinha) { return login_.selecionaLinha(idLinha); }

bool SessaoLogin::selecionarProcesso(const QVariant& idProcesso) { return login_.selecionaProcesso(idProcesso); }

QString SessaoLogin::tipoPermissaoEstorno() {
  db::Query* q = login_.Q_DireitosUsuarioEstorno.get();
  // A missing, closed or empty dataset, or one without the column, reads as an empty text, the
  // same as a user without the right.
  if (!q || !q->active() || q->isEmpty() || !q->hasField(QStringLiteral("TIPO_PERMISSAO_ESTORNO"))) return {};
  return q->fieldByName(QStringLiteral("TIPO_PERMISSAO_ESTORNO")).asString();
}

QString SessaoLogin::formaLeituraEstorno() {
  db::Query* q = login_.Q_DireitosUsuarioEstorno.get();
  if (!q || !q->active() || q->isEmpty() || !q->hasField(QStringLiteral("FORMA_LEITURA"))) return {};
  return q->fieldByName(QStringLiteral("FORMA_LEITURA")).asString();
}

// Hands out the login's own field, so a value written through the reference changes the login too.
QString& SessaoLogin::v_origem() { return login_.v_origem; }
QString SessaoLogin::current_user() { return login_.current_user; }
QVariant SessaoLogin::codigo_user() { return login_.codigo_user; }
bool SessaoLogin::UsandoLocalProducao() { return login_.UsandoLocalProducao; }
QVariant SessaoLogin::ID_Local_Producao() { return login_.ID_Local_Producao; }
bool SessaoLogin::conectou() { return login_.conectou != 0; }
QString SessaoLogin::portaImpressora() { return login_.portaImpressora(); }
QString SessaoLogin::arquivo_balanca() { return login_.arquivo_balanca; }
weighing::TParametrizacaoPeriferico& SessaoLogin::parametroPeriferico() { return login_.parametroPeriferico; }

weighing::FonteBalancas& SessaoLogin::fonteBalancas() {
  // The scales follow the company of the line chosen now.
  fonte_.setCodigoEmpresa(login_.codigoEmpresaLinha());
  return fonte_;
}

}  // namespace station
