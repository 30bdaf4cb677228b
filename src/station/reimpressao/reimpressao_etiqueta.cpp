#include "station/reimpressao/reimpressao_etiqueta.h"

#include "host/session_services.h"
#include "host/verifica_senha.h"
#include "labels/emissao_etiqueta.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/estorno/caixa_emitida.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "station/estorno/estorno_etiqueta.h"
#include "station/iniciador_etiqueta.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/sessao_estacao.h"
#include "station/tela/emissao_etiqueta.h"
#include "station/tela/impressao_etiquetas.h"
#include "weighing/conexao_balanca.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <memory>

namespace station {

namespace {

void caixaTexto(const QString& label, const QString& panel, std::optional<int> fonte = std::nullopt) {
  ui::StationMessage m;
  m.label = label;
  m.panel = panel;
  m.panelFontSize = fonte;
  ui::prompter().stationMessage(m);
}

// While it lives, the scale's packet reader is detached from the scale port: no frames are
// processed. The reader is attached again when it goes.
class LeitorBalancaDesligado {
 public:
  explicit LeitorBalancaDesligado(TF_ImpressaoEtiquetas& tela) {
    serial::ComDataPacket* pacote = tela.conexao().ComDataPacketBalanca();
    if (pacote && pacote->comPort()) {
      pacote_ = pacote;
      porta_ = pacote->comPort();
      pacote->setComPort(nullptr);
    }
  }
  ~LeitorBalancaDesligado() {
    if (pacote_ && porta_) pacote_->setComPort(porta_);
  }

 private:
  QPointer<serial::ComDataPacket> pacote_;
  QPointer<serial::ComPort> porta_;
};

// A copy of a reversed or shipped box is refused before its job starts (the job checks again
// when it records the copy). True when refused, after the message.
bool copiaRecusada(const CaixaEmitida& c) {
  QString recusa;
  if (c.estorno != 0) recusa = QStringLiteral("A Etiqueta ") + c.numeroCaixa + QStringLiteral(" já passou pelo Estorno!");
  else if (c.expedido != 0) recusa = QStringLiteral("A Etiqueta ") + c.numeroCaixa + QStringLiteral(" já foi Expedida!");
  if (recusa.isEmpty()) return false;
  ui::prompter().standardMessage(recusa, 20, true);
  return true;
}

}  // namespace

ReimpressaoEtiqueta::ReimpressaoEtiqueta(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

bool ReimpressaoEtiqueta::permissaoFuncionario(const QString& usuario, const QString& coluna) {
  const db::Rows r = host::dataBase().connection().select(
      QStringLiteral("SELECT /*PRG# 4902*/ ") + coluna + QStringLiteral(" FROM ZENTA_RH.FUNCIONARIO WHERE USERNAME = :USUARIO"),
      {{QStringLiteral("USUARIO"), usuario.trimmed().toUpper()}});
  return !r.empty() && db::toFloat(r.rows[0][0]) == 1;
}

bool ReimpressaoEtiqueta::permissaoReimpressao(const QString& usuario) {
  if (permissaoFuncionario(usuario, QStringLiteral("PERMITE_REIMPRESSAO_ETIQUETAS"))) return true;
  ui::prompter().standardMessage(QStringLiteral("Usuário sem permissão para Reimprimir Etiquetas! Verificar permissões "
                                                "no cadastro de Funcionários, aba \"Produção\"!"),
                                 24, true);
  return false;
}

bool ReimpressaoEtiqueta::liberarReimpressao() {
  auto senha = std::make_unique<host::TF_VerificaSenha>(&tela_);
  senha->Usuario->setText(tela_.sessao().current_user());
  senha->exec();
  if (senha->Conectou != 1) return false;
  return permissaoReimpressao(senha->Usuario->text().trimmed().toUpper());
}

labels::TEtiqueta ReimpressaoEtiqueta::registroReimpressao(const CaixaEmitida& c, const QVariant& motivo, bool segundaVia) {
  EstadoEstacao& s = tela_.estado;
  labels::TEtiqueta etq;
  etq.geraLoteEntrada = false;
  etq.validaTesteira = false;
  etq.seta2ViaImpressa = true;
  if (segundaVia) etq.idMotivoSegundaVia = motivo;
  etq.atualizaPrateleira = false;
  etq.usaSpoolImpressora = false;
  etq.imprimeTesteira = tela_.emissao().ImprimirEtiqueta(c.codigoProduto);
  etq.qtdEtiquetas = 1;
  etq.numeroCaixa = c.numeroCaixa;
  etq.portaImpressora = tela_.sessao().portaImpressora().trimmed();
  // A second copy is recorded against its box's entry and counts toward the box's allowance;
  // the last-label reprint leaves the entry unset, so its ZENTA_PCP.SEGUNDA_VIA row does not.
  if (segundaVia) etq.idLoteEntrada = c.idLoteEntrada;
  // The layouts' queries take the company of the box's line, as they did for the first label.
  etq.idLinhaProducao = db::toFloat(c.idLinhaProducao);
  etq.codigoEmpresa = tela_.codigoEmpresa();
  // Layouts: the box's own when the station follows the product's layout and the box has one.
  if (s.layout_padrao && !db::toText(c.idLayoutExp).trimmed().isEmpty()) {
    etq.idLayoutImpressao = db::toFloat(c.idLayoutExp);
    etq.idLayoutImpressaoSecundaria = db::toFloat(c.idLayoutExpSecundario);
  } else {
    etq.idLayoutImpressao = s.layout_impressao;
    etq.idLayoutImpressaoSecundaria = labels::buscaLayoutImpressaoSecundario(host::dataBase(), c.codigoProduto, c.idTabelaPcp);
  }
  // Language: the station's when chosen, else the box's, else the station's (0).
  if (s.idioma != 0) etq.idIdioma = s.idioma;
  else if (!db::isNull(c.idIdioma)) etq.idIdioma = c.idIdioma;
  else etq.idIdioma = s.idioma;
  if (segundaVia) etq.nomeTerminal = s.nomeTerminal;
  // Once the printer took the copy the panel over the weights says so, naming what was printed.
  etq.pnlConfirmaPesagem = labels::RefTela<QWidget>(tela_.pnlEtiquetaExpedida);
  tela_.confirmacaoSeguinte(segundaVia ? QStringLiteral("Segunda Via\r\nImpressa") : QStringLiteral("Etiqueta\r\nReimpressa"));
  return etq;
}

QString ReimpressaoEtiqueta::ultimaEtiqueta() {
  db::Query q(host::dataBase());
  q.setSql(QStringList{
      QStringLiteral("SELECT /*PRG# 4902*/ NVL(LE.NUMERO_CAIXA, '0') ULTIMA_ETIQUETA"),
      QStringLiteral("  FROM ZENTA_PCP.LOTE_ENTRADA LE"),
      QStringLiteral("  JOIN ZENTA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = LE.ID_LINHA_PRODUCAO"),
      QStringLiteral("  JOIN ZENTA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = LE.ID_TABELA_PCP"),
      QStringLiteral(" WHERE LE.PRODUCAO = 1 AND L.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
      QStringLiteral("   AND (:ID_TABELA_PCP = 0 OR LE.ID_TABELA_PCP = :ID_TABELA_PCP)"),
      QStringLiteral("   AND T.ORIGEM = :ORIGEM AND LE.NOME_TERMINAL = :NOME_TERMINAL"),
      QStringLiteral(" ORDER BY LE.DATA_ETIQUETA DESC, LE.ID_LOTE_ENTRADA DESC FETCH FIRST 1 ROWS ONLY"),
  });
  q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(tela_.codigoEmpresa());
  q.paramByName(QStringLiteral("ID_TABELA_PCP")).setFloat(db::toFloat(tela_.ordemSelecionada()));
  q.paramByName(QStringLiteral("ORIGEM")).setText(tela_.estado.Origem);
  q.paramByName(QStringLiteral("NOME_TERMINAL")).setText(tela_.estado.nomeTerminal);
  q.open();
  return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("ULTIMA_ETIQUETA")).asString().trimmed();
}

void ReimpressaoEtiqueta::restaurarPosEmissao() {
  tela_.Habilita_Desabilita_Botoes(1);
  for (QWidget* w : {static_cast<QWidget*>(tela_.Edit2), static_cast<QWidget*>(tela_.SpeedButton1),
                     static_cast<QWidget*>(tela_.AdrockSpinEdit1)})
    w->setEnabled(false);
  tela_.Edit2->setStyleSheet(QStringLiteral("background:#d4d0c8;"));
  tela_.AdrockSpinEdit1->setStyleSheet(QStringLiteral("background:#d4d0c8;"));
  tela_.regraBotaoImprimir();
}

void ReimpressaoEtiqueta::B_SegundaViaClick() {
  if (!tela_.B_SegundaVia->isEnabled()) return;
  EstadoEstacao& s = tela_.estado;
  s.segunda_via = true;
  s.ultima_etiqueta = false;
  s.reclassifica = false;
  s.Estorno = false;
  // 1. Weighing stops; the scale port closes for the operation.
  if (tela_.balancaConectada()) s.pesagemAtiva = false;
  serial::ComPort* porta = tela_.conexao().ComPortBalanca();
  const bool portaFechada = porta && porta->connected();
  if (portaFechada) porta->close();
  tela_.leituras().fecharLeitor();
  auto senha = std::make_unique<host::TF_VerificaSenha>(&tela_);
  auto fim = [&] {
    // 6.
    senha.reset();
    if (portaFechada) {
      porta->open();
      s.pesagemAtiva = true;
    }
    if (!tela_.arquivoBalancaConfigurado()) {
      s.pesagemAtiva = true;
      tela_.limparBufferBalanca();
    }
    s.producao = true;
  };
  try {
    // 2. The person who confirms needs the permission.
    senha->exec();
    if (senha->Conectou == 1) {
      const QString usuario = senha->Usuario->text().trimmed().toUpper();
      if (!permissaoFuncionario(usuario, QStringLiteral("PERMITE_IMPRESSAO_2_VIA"))) {
        caixaTexto(QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta! Verifique as permissões no "
                                  "cadastro de funcionário!"),
                   QString());
      } else {
        // 3.
        tela_.Habilita_Desabilita_Botoes(0);
        std::unique_ptr<TF_ImpressaoEtiquetasDetalhe> detalhe = tela_.estorno().criarDetalhe(false);
        detalhe->setWindowTitle(QStringLiteral("Segunda Via"));
        if (detalhe->exec() == QDialog::Accepted && !detalhe->cancelou) {
          // 4.
          const QString numero = detalhe->numeroCaixa();
          if (!numero.isEmpty()) {
            tela_.Q_DetalhesProduto.close();
            const CaixaEmitida c = lerCaixaEmitida(host::dataBase(), numero, detalhe->idLoteEntrada());
            if (!c.encontrada) {
              caixaTexto(QString(), QStringLiteral("Número de Etiqueta inexistente!"));
            } else if (c.layoutInativo()) {
              ui::warning(QStringLiteral("Operação não permitida! Tipo Etiqueta não informado no cadastro de Materiais, na "
                                         "Aba Geral!"));
            } else if (!copiaRecusada(c)) {
              const double copias = db::toFloat(host::dataBase().connection().selectValue(
                  QStringLiteral("SELECT /*PRG# 4902*/ COUNT(ID_LOTE_ENTRADA) FROM ZENTA_PCP.SEGUNDA_VIA"
                                 " WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA"),
                  {{QStringLiteral("ID_LOTE_ENTRADA"), db::toFloat(c.idLoteEntrada)}}));
              const db::Query& par = tela_.Q_Parametros;
              const double limite = par.active() && !par.isEmpty()
                                        ? par.fieldByName(QStringLiteral("QUANTIDADE_SEGUNDA_VIA")).asFloat()
                                        : 0;
              const bool atingido = !(limite > copias);
              if (atingido)
                caixaTexto(QString(),
                           QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"") + numero +
                               QStringLiteral("\" foi atingida. Limite: ") + QString::number(limite),
                           15);
              // A box that never had a second copy still gets its first one.
              if (!(c.segundaVia != 0 && atingido))
                tela_.iniciador().CriarEtq(registroReimpressao(c, detalhe->motivo(), true), false);
            }
          }
        }
        // 5.
        detalhe.reset();
        restaurarPosEmissao();
      }
    }
  } catch (...) {
    fim();
    throw;
  }
  fim();
}

void ReimpressaoEtiqueta::B_UltimaEtiquetaClick() {
  if (!tela_.B_UltimaEtiqueta->isEnabled()) return;
  EstadoEstacao& s = tela_.estado;
  // 1. No scale frames for the whole operation.
  LeitorBalancaDesligado leitor(tela_);
  tela_.BitBtn3->setEnabled(false);
  auto senha = std::make_unique<host::TF_VerificaSenha>(&tela_);
  auto fim = [&] {
    // 7.
    if (!tela_.arquivoBalancaConfigurado()) {
      s.pesagemAtiva = true;
      tela_.limparBufferBalanca();
    }
    senha.reset();
  };
  try {
    // 2. The station's user is offered; the person who confirms needs the permission.
    senha->Usuario->setText(tela_.sessao().current_user());
    senha->exec();
    if (senha->Conectou == 1) {
      const QString usuario = senha->Usuario->text().trimmed().toUpper();
      if (permissaoReimpressao(usuario)) {
        // 3.
        if (tela_.balancaConectada()) s.pesagemAtiva = false;
        tela_.leituras().fecharLeitor();
        // 4.
        s.ultima_etiqueta = true;
        s.segunda_via = false;
        s.reclassifica = false;
        s.Estorno = false;
        tela_.Habilita_Desabilita_Botoes(0);
        const QString numero = ultimaEtiqueta();
        if (numero.isEmpty()) {
          // 5.
          caixaTexto(QString(), QStringLiteral("Etiqueta Inexistente!"));
          tela_.B_Producao->setEnabled(true);
        } else {
          // 6.
          tela_.Q_DetalhesProduto.close();
          const CaixaEmitida c = lerCaixaEmitida(host::dataBase(), numero);
          if (!c.encontrada) {
            ui::prompter().standardMessage(QStringLiteral("Etiqueta \"") + numero + QStringLiteral("\" não localizada !"), 24,
                                           true);
          } else if (c.layoutInativo()) {
            ui::warning(QStringLiteral("Layout (") + db::toText(c.idLayoutExp) +
                        QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com a copia!"));
          } else if (!copiaRecusada(c)) {
            tela_.iniciador().CriarEtq(registroReimpressao(c, QVariant(), false), false);
            restaurarPosEmissao();
          }
        }
      }
    }
  } catch (...) {
    fim();
    throw;
  }
  fim();
}

bool ReimpressaoEtiqueta::reimprimirCaixa(const QString& numeroCaixa) {
  const QString numero = numeroCaixa.trimmed();
  if (numero.isEmpty()) return false;
  const CaixaEmitida c = lerCaixaEmitida(host::dataBase(), numero);
  if (!c.encontrada) {
    ui::prompter().standardMessage(QStringLiteral("Etiqueta \"") + numero + QStringLiteral("\" não localizada !"), 24, true);
    return false;
  }
  if (c.layoutInativo()) {
    ui::warning(QStringLiteral("Layout (") + db::toText(c.idLayoutExp) +
                QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com a copia!"));
    return false;
  }
  if (copiaRecusada(c)) return false;
  labels::TEtiqueta etq = registroReimpressao(c, QVariant(), false);
  // The box's first label, not a copy: no SEGUNDA_VIA row, no copy mark; the workstation names
  // the box should the printer not confirm it.
  etq.seta2ViaImpressa = false;
  etq.nomeTerminal = tela_.estado.nomeTerminal;
  tela_.iniciador().CriarEtq(etq, false);
  return true;
}

}  // namespace station
