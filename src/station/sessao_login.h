#pragma once
// The station session as the login form holds it: the screen reads the login's datasets and
// fields, and the workstation's scales from the database for the company of the selected line.
#include "station/sessao_estacao.h"
#include "weighing/fonte_balancas_db.h"

namespace host {
class TF_ImpressaoEtiquetasLogin;
}

namespace station {

class SessaoLogin : public SessaoEstacao {
 public:
  explicit SessaoLogin(host::TF_ImpressaoEtiquetasLogin& login);

  db::Query& Q_Linha() override;
  db::Query& Q_Processo() override;
  void reabrirProcessos() override;
  bool selecionarLinha(const QVariant& idLinha) override;
  bool selecionarProcesso(const QVariant& idProcesso) override;
  QString tipoPermissaoEstorno() override;
  QString formaLeituraEstorno() override;
  QString& v_origem() override;
  QString current_user() override;
  QVariant codigo_user() override;
  bool UsandoLocalProducao() override;
  QVariant ID_Local_Producao() override;
  bool conectou() override;
  QString portaImpressora() override;
  QString arquivo_balanca() override;
  weighing::TParametrizacaoPeriferico& parametroPeriferico() override;
  weighing::FonteBalancas& fonteBalancas() override;

 private:
  host::TF_ImpressaoEtiquetasLogin& login_;
  weighing::FonteBalancasBanco fonte_;
};

}  // namespace station
