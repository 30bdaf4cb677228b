#include "station/quantidade/etiquetas_quantidade.h"

#include "host/languages.h"
#include "host/session_services.h"
#include "host/standard_message.h"
#include "labels/formato_numero.h"
#include "platform/db/database.h"
#include "station/iniciador_etiqueta.h"
#include "station/quantidade/formularios_quantidade.h"
#include "station/tela/emissao_etiqueta.h"
#include "station/tela/impressao_etiquetas.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <cmath>

namespace station {

namespace {

// Planned, produced and remaining quantity of a product in a programme. Items counted in units
// produce boxes, items counted by weight produce kilograms; reversed boxes left production.
QStringList sqlSaldoProducao() {
  return {
      QStringLiteral("SELECT /*+ RULE */ /*PRG# 4902*/ ID_TABELA_PCP, CONTRATO, CLIENTE, QUANTIDADE_PRODUZIR,"),
      QStringLiteral("       QUANTIDADE_PRODUZIDA, QUANTIDADE_PRODUZIR - QUANTIDADE_PRODUZIDA FALTA_PRODUZIR"),
      QStringLiteral("  FROM (SELECT T.ID_TABELA_PCP,"),
      QStringLiteral("               C.ID_CONTRATO || ' - ' || C.DESCRICAO CONTRATO,"),
      QStringLiteral("               CL.CODIGO_CLIENTE || ' - ' || CL.RAZAO_SOCIAL CLIENTE,"),
      QStringLiteral("               SUM(NVL(I.QUANTIDADE_PRODUZIR, 0)) QUANTIDADE_PRODUZIR,"),
      QStringLiteral("               SUM(DECODE(I.TIPO_UNIDADE_MEDIDA,"),
      QStringLiteral("                   'U', (SELECT COUNT(*) FROM ZENTA_PCP.LOTE_ENTRADA LE"),
      QStringLiteral("                          WHERE LE.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND LE.PRODUCAO = 1"),
      QStringLiteral("                            AND LE.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO),"),
      QStringLiteral("                   'P', (SELECT NVL(SUM(LE.PESO), 0) FROM ZENTA_PCP.LOTE_ENTRADA LE"),
      QStringLiteral("                          WHERE LE.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND LE.PRODUCAO = 1"),
      QStringLiteral("                            AND LE.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO),"),
      QStringLiteral("                   0)) QUANTIDADE_PRODUZIDA"),
      QStringLiteral("          FROM ZENTA_PCP.TABELA_PCP T"),
      QStringLiteral("          JOIN ZENTA_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP"),
      QStringLiteral("          LEFT JOIN ZENTA_VEN.CONTRATO C ON C.ID_CONTRATO = T.ID_CONTRATO"),
      QStringLiteral("          LEFT JOIN ZENTA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE"),
      QStringLiteral("         WHERE T.ID_TABELA_PCP = :id_tabela_pcp AND I.SEQUENCIAL_PRODUTO = :sequencial_produto"),
      QStringLiteral("         GROUP BY T.ID_TABELA_PCP, C.ID_CONTRATO, C.DESCRICAO, CL.CODIGO_CLIENTE, CL.RAZAO_SOCIAL) S")};
}

const QString kFormatoQuantidade = QStringLiteral("###,###,###,##0.000");

}  // namespace

EtiquetasQuantidade::EtiquetasQuantidade(TF_ImpressaoEtiquetas& tela) : tela_(tela), Q_SaldoProducao_(host::dataBase()) {
  Q_SaldoProducao_.setSql(sqlSaldoProducao());
}

EtiquetasQuantidade::~EtiquetasQuantidade() = default;

TF_ImpressaoEtiquetaQuantidade& EtiquetasQuantidade::F_ImpressaoEtiquetaQuantidade() {
  if (!dialogo_) dialogo_ = new TF_ImpressaoEtiquetaQuantidade(*this, &tela_);
  return *dialogo_;
}

TF_ImpressaoEtiquetaSaldoProducao& EtiquetasQuantidade::F_ImpressaoEtiquetaSaldoProducao() {
  if (!saldo_) saldo_ = new TF_ImpressaoEtiquetaSaldoProducao(*this, &tela_);
  return *saldo_;
}

// ---- Quantity labels

bool EtiquetasQuantidade::etiquetasQuantidade() {
  TF_ImpressaoEtiquetaQuantidade& d = F_ImpressaoEtiquetaQuantidade();
  if (mostraDialogo)
    mostraDialogo(d);
  else
    d.exec();
  return true;
}

void EtiquetasQuantidade::fecharEtiquetasQuantidade() {
  if (dialogo_ && dialogo_->isVisible()) dialogo_->done(QDialog::Rejected);
}

double EtiquetasQuantidade::maximoEtiquetas() {
  return db::toFloat(host::dataBase().connection().selectValue(
      QStringLiteral("SELECT /*PRG# 4902*/ QUANTIDADE_MAX_ETIQ_MULTIPLA FROM ZENTA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :E"),
      {{QStringLiteral("E"), tela_.codigoEmpresa()}}));
}

void EtiquetasQuantidade::mostrarDialogo() {
  TF_ImpressaoEtiquetaQuantidade& d = F_ImpressaoEtiquetaQuantidade();
  d.Gauge1->setValue(0);
  d.btnSair->setEnabled(true);
  d.btnCancela->setEnabled(false);
  d.Label2->clear();
  d.BarEtiquetas->clearMessage();
  tela_.estado.multiplas_etiquetas = true;
  maximo_ = maximoEtiquetas();
  if (maximo_ != 0) d.nedQtdEtq->setValue(static_cast<int>(maximo_));
  d.nedQtdEtq->setFocus();
  d.nedQtdEtq->selectAll();
}

bool EtiquetasQuantidade::verificaLimite() {
  const int quantidade = F_ImpressaoEtiquetaQuantidade().nedQtdEtq->value();
  if (maximo_ != 0 && quantidade > maximo_) {
    host::MensagemPadrao(QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de ") +
                             QString::number(maximo_, 'f', 0) + QStringLiteral("!") + QStringLiteral("\r") +
                             QStringLiteral("Este parâmetro está definido na guia Etiquetas."),
                         15, true);
    return false;
  }
  return true;
}

void EtiquetasQuantidade::B_ImprimirClick() {
  TF_ImpressaoEtiquetaQuantidade& d = F_ImpressaoEtiquetaQuantidade();
  if (!verificaLimite()) return;
  // Any job of the station still running (the previous box or an earlier quantity job).
  const std::shared_ptr<JobEstacao> emAndamento = tela_.iniciador().ultimoJob();
  if ((emAndamento && !emAndamento->processoTerminado()) || (v_gera_etiqueta && !v_gera_etiqueta->processoTerminado())) {
    host::MensagemPadrao(QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento"), 25, true);
    return;
  }
  const int quantidade = d.nedQtdEtq->value();
  if (quantidade <= 0) {
    host::MensagemPadrao(QStringLiteral("Informe a quantidade de Etiquetas!"), 25, true);
    return;
  }
  d.Label2->setText(host::caption("TF_ImpressaoEtiquetaQuantidade", QStringLiteral("Processando Impressão de Etiquetas...")));
  qtde_etiquetas = quantidade;
  d.btnSair->setEnabled(true);
  d.btnCancela->setEnabled(true);
  // Nothing started (no product, a refusal, an error): the status does not say it is printing.
  const auto nadaIniciado = [&d] {
    d.Label2->clear();
    d.btnCancela->setEnabled(false);
  };
  QString primeira;
  try {
    primeira = tela_.emissao().ImprimeEtiqueta(qtde_etiquetas, QString(), false);
  } catch (...) {
    nadaIniciado();
    throw;
  }
  if (primeira.isEmpty()) {
    nadaIniciado();
    return;
  }
  v_gera_etiqueta = tela_.iniciador().ultimoJob();
}

void EtiquetasQuantidade::B_CancelaClick() {
  TF_ImpressaoEtiquetaQuantidade& d = F_ImpressaoEtiquetaQuantidade();
  d.btnSair->setEnabled(true);
  d.btnCancela->setEnabled(false);
  if (v_gera_etiqueta) {
    v_gera_etiqueta->Terminate();
    d.Label2->setText(host::caption("TF_ImpressaoEtiquetaQuantidade", QStringLiteral("Processo Cancelado")));
  }
}

void EtiquetasQuantidade::fecharDialogo() {
  if (v_gera_etiqueta) {
    // The job finishes the label it is on: every label printed keeps its entry.
    try {
      v_gera_etiqueta->Terminate();
      v_gera_etiqueta->WaitFor();
    } catch (const std::exception&) {
    }
  }
  v_gera_etiqueta.reset();
  tela_.estado.multiplas_etiquetas = false;
}

void EtiquetasQuantidade::progressoEtiqueta(labels::TEtiqueta& etiqueta) {
  if (!dialogo_) return;
  etiqueta.BarraProgressao = labels::RefTela<QProgressBar>(dialogo_->Gauge1);
  etiqueta.BarraStatus = labels::RefTela<QStatusBar>(dialogo_->BarEtiquetas);
}

// ---- Production balance

void EtiquetasQuantidade::B_SaldoProducaoClick() {
  TF_ImpressaoEtiquetaSaldoProducao& s = F_ImpressaoEtiquetaSaldoProducao();
  if (s.isVisible()) return;
  s.show();
}

void EtiquetasQuantidade::saldoEtiqueta(labels::TEtiqueta& etiqueta) {
  if (saldo_ && saldo_->isVisible() && Q_SaldoProducao_.active())
    etiqueta.Q_SaldoProducao = labels::RefTela<db::Query>(&Q_SaldoProducao_);
}

void EtiquetasQuantidade::atualizaSaldo() {
  Q_SaldoProducao_.close();
  if (tela_.produtoCarregado()) {
    const db::Query& d = tela_.Q_DetalhesProduto;
    Q_SaldoProducao_.paramByName(QStringLiteral("id_tabela_pcp")).setFloat(d.fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat());
    Q_SaldoProducao_.paramByName(QStringLiteral("sequencial_produto"))
        .setFloat(d.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat());
    Q_SaldoProducao_.open();
  }
  mostraSaldo();
}

void EtiquetasQuantidade::mostraSaldo() {
  if (!saldo_) return;
  QTableWidget* g = saldo_->grdSaldo;
  g->setRowCount(0);
  if (!Q_SaldoProducao_.active()) return;
  int linha = 0;
  for (Q_SaldoProducao_.first(); !Q_SaldoProducao_.eof(); Q_SaldoProducao_.next(), ++linha) {
    g->setRowCount(linha + 1);
    auto celula = [&](int coluna, const QString& texto, bool numero) {
      auto* item = new QTableWidgetItem(texto);
      item->setTextAlignment(numero ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
      g->setItem(linha, coluna, item);
    };
    auto quantidade = [&](const char* c) {
      return labels::FormataNumero(Q_SaldoProducao_.fieldByName(QString::fromLatin1(c)).asFloat(), kFormatoQuantidade);
    };
    celula(0, Q_SaldoProducao_.fieldByName(QStringLiteral("ID_TABELA_PCP")).asString(), true);
    celula(1, Q_SaldoProducao_.fieldByName(QStringLiteral("CONTRATO")).asString(), false);
    celula(2, Q_SaldoProducao_.fieldByName(QStringLiteral("CLIENTE")).asString(), false);
    celula(3, quantidade("QUANTIDADE_PRODUZIR"), true);
    celula(4, quantidade("QUANTIDADE_PRODUZIDA"), true);
    celula(5, quantidade("FALTA_PRODUZIR"), true);
  }
}

}  // namespace station
