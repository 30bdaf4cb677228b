#pragma once
// What the station screen reads of the station session that the login holds: the selected line
// and process (datasets positioned on the choice, which the screen's line and process boxes move),
// the reversal right, the origin, the user, the production place, the printer port, the peripheral
// record and the scales of the workstation.
//
// The login form implements it on its own datasets; SessaoEstacaoBanco below opens the same
// datasets itself (for a station opened without the login form, and for tests).
#include "weighing/fonte_balancas.h"
#include "weighing/parametrizacao_periferico.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace db {
class Database;
class Query;
}  // namespace db

namespace station {

class SessaoEstacao {
 public:
  virtual ~SessaoEstacao() = default;

  // `Q_Linha`: the lines the user may work on, positioned on the selected one (all columns of
  // ZENTA_PCP.LINHA_PRODUCAO).
  virtual db::Query& Q_Linha() = 0;
  // `Q_Processo`: the processes of the selected line (ID_PROCESSO, DESCRICAO, ...), positioned on
  // the selected one; may be closed or empty for a line without steps.
  virtual db::Query& Q_Processo() = 0;
  // Reopens Q_Processo for the line Q_Linha stands on.
  virtual void reabrirProcessos() = 0;
  // Moves Q_Linha to a line (its processes follow); false when the line is not listed.
  virtual bool selecionarLinha(const QVariant& idLinha) = 0;
  // Moves Q_Processo to a process of the line; false when it is not listed.
  virtual bool selecionarProcesso(const QVariant& idProcesso) = 0;
  // TIPO_PERMISSAO_ESTORNO of Q_DireitosUsuarioEstorno ("T", "U" or empty).
  virtual QString tipoPermissaoEstorno() = 0;
  // FORMA_LEITURA of the same row ("L", "M", other; empty when none).
  virtual QString formaLeituraEstorno() = 0;

  virtual QString& v_origem() = 0;
  virtual QString current_user() = 0;
  virtual QVariant codigo_user() = 0;
  virtual bool UsandoLocalProducao() = 0;
  virtual QVariant ID_Local_Producao() = 0;
  virtual bool conectou() = 0;
  // The printer port chosen at the login (trimmed by the caller).
  virtual QString portaImpressora() = 0;
  // The weight file of the configuration (empty when the station reads a scale).
  virtual QString arquivo_balanca() = 0;
  virtual weighing::TParametrizacaoPeriferico& parametroPeriferico() = 0;
  // The workstation's scales for the line's company.
  virtual weighing::FonteBalancas& fonteBalancas() = 0;
};

// A session opened from the database: the user's lines (those of USUARIO_LINHA_PRODUCAO that are
// active), positioned on `idLinha`, the line's processes positioned on `idProcesso` (0: the
// first), the user's reversal right for the line's company. The scales come from `fonte`.
class SessaoEstacaoBanco : public SessaoEstacao {
 public:
  SessaoEstacaoBanco(db::Database& database, const QString& usuario, qint64 idLinha, qint64 idProcesso,
                     std::shared_ptr<weighing::FonteBalancas> fonte);
  ~SessaoEstacaoBanco() override;

  db::Query& Q_Linha() override { return *linha_; }
  db::Query& Q_Processo() override { return *processo_; }
  void reabrirProcessos() override;
  bool selecionarLinha(const QVariant& idLinha) override;
  bool selecionarProcesso(const QVariant& idProcesso) override;
  QString tipoPermissaoEstorno() override;
  QString formaLeituraEstorno() override;
  QString& v_origem() override { return origem_; }
  QString current_user() override { return usuario_; }
  QVariant codigo_user() override { return codigoUsuario_; }
  bool UsandoLocalProducao() override { return usandoLocal_; }
  QVariant ID_Local_Producao() override { return idLocal_; }
  bool conectou() override { return true; }
  QString portaImpressora() override { return porta_; }
  QString arquivo_balanca() override { return arquivo_; }
  weighing::TParametrizacaoPeriferico& parametroPeriferico() override { return periferico_; }
  weighing::FonteBalancas& fonteBalancas() override { return *fonte_; }

  void setPortaImpressora(const QString& porta) { porta_ = porta; }
  void setArquivoBalanca(const QString& arquivo) { arquivo_ = arquivo; }
  void setLocalProducao(bool usando, const QVariant& id) {
    usandoLocal_ = usando;
    idLocal_ = id;
  }

 private:
  QString direitoEstorno(const QString& coluna);
  db::Database& database_;
  QString usuario_;
  QVariant codigoUsuario_;
  std::unique_ptr<db::Query> linha_;
  std::unique_ptr<db::Query> processo_;
  qint64 idProcesso_;
  QString origem_;
  QString porta_;
  QString arquivo_;
  bool usandoLocal_ = false;
  QVariant idLocal_;
  weighing::TParametrizacaoPeriferico periferico_;
  std::shared_ptr<weighing::FonteBalancas> fonte_;
};

}  // namespace station
