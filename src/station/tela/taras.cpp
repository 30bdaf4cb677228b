#include "station/tela/taras.h"

#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/regras_estacao.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/widgets_estacao.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace station {

CalculoTara::CalculoTara(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

QString CalculoTara::mensagemTaraNegativa() {
  return QStringLiteral(
      "O valor da tara não pode ser menor que zero! Verifique no cadastro do produto os pesos das embalagens e taras "
      "cadastradas!");
}

void CalculoTara::Atualiza_Tara() {
  EstadoEstacao& e = tela_.estado;
  db::Query& qt = tela_.Q_Tara;
  qt.close();
  EntradaTara entrada;
  if (tela_.produtoCarregado()) {
    entrada.produtoCarregado = true;
    if (tela_.AdrockSpinEdit1->isEnabled()) e.p_qtd_pc = tela_.AdrockSpinEdit1->value();
    if (e.p_qtd_pc.isValid()) qt.paramByName(QStringLiteral("P_QTD_PC")).setFloat(db::toFloat(e.p_qtd_pc));
    else qt.paramByName(QStringLiteral("P_QTD_PC")).setNull(db::FieldType::Float);
    qt.paramByName(QStringLiteral("CODIGO_PRODUTO"))
        .setText(tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
    const QVariant item = tela_.Q_OrdemProducao.active() && !tela_.Q_OrdemProducao.isEmpty()
                              ? tela_.Q_OrdemProducao.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).value()
                              : QVariant();
    qt.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setFloat(db::toFloat(item));
    qt.open();
    auto campo = [&qt](const char* c) { return qt.isEmpty() ? 0.0 : qt.fieldByName(QString::fromLatin1(c)).asFloat(); };
    entrada.utilizaEmbalagemPlastica = campo("UTILIZA_EMBALAGEM_PLASTICA");
    entrada.pesoEmbalagem = campo("PESO_EMBALAGEM");
    entrada.pesoEmbalagemPlastica = campo("PESO_EMBALAGEM_PLASTICA");
    entrada.taraEmbalagem = campo("TARA_EMBALAGEM");
    entrada.taraEmbalagemPrg = campo("TARA_EMBALAGEM_PRG");
    entrada.taraTotal = campo("TARA_TOTAL");
    const db::Query& d = tela_.Q_DetalhesProduto;
    entrada.classificacaoCarcaca = d.fieldByName(QStringLiteral("TIPO_CLASSIFICACAO")).asString() == QLatin1String("CCO");
    if (entrada.classificacaoCarcaca) {
      if (!tela_.Q_Parametros.active()) tela_.abrirParametros();
      entrada.taraCarretilhaParametro = tela_.Q_Parametros.fieldByName(QStringLiteral("TARA_CARRETILHA")).asFloat();
      entrada.taraGancheiraParametro = tela_.Q_Parametros.fieldByName(QStringLiteral("TARA_GANCHEIRA")).asFloat();
      entrada.taraCarretilhaProduto = d.fieldByName(QStringLiteral("TARA_CARRETILHA")).asFloat();
      entrada.taraGancheiraProduto = d.fieldByName(QStringLiteral("TARA_GANCHEIRA")).asFloat();
      entrada.utilizaGancheira = d.fieldByName(QStringLiteral("UTILIZA_GANCHEIRA")).asFloat() == 1;
    }
    entrada.taraTotalRecipiente = e.vTaraTotalRecipiente;
  }
  const ResultadoTara r = calcularTara(entrada);
  e.vUtilizaEmbalagemPlastica = r.vUtilizaEmbalagemPlastica;
  e.peso_embalagem_externa = r.peso_embalagem_externa;
  e.tara_embalagem = r.tara_embalagem;
  e.peso_embalagem_agregado = r.peso_embalagem_agregado;
  e.taraAgregada = r.taraAgregada;
  e.p_pesoCarretilha = r.p_pesoCarretilha;
  e.p_pesoGancheira = r.p_pesoGancheira;
  e.p_tara = r.p_tara;
  if (e.p_tara < 0) {
    ui::prompter().message(mensagemTaraNegativa(), ui::MessageType::Warning, {ui::Button::Ok});
    ui::silentStop();
  }
  tela_.F_ImpressaoEtiquetasTara().NumEdit2->setValue(e.peso_embalagem_externa);
  tela_.lblCarretilha->setText(textoPeso(e.p_pesoCarretilha));
  tela_.lblGancheira->setText(textoPeso(e.p_pesoGancheira));
  // The tare the box will be recorded and printed with (the scale's tare is p_tara).
  tela_.lblTara->setText(textoPeso(taraDaCaixa(e)));
  // The packaging columns of Q_Tara, in the display format of Q_TaraAfterOpen.
  auto coluna = [&qt](const char* c) {
    return qt.active() && !qt.isEmpty()
               ? formatarNumero(qt.fieldByName(QString::fromLatin1(c)).asFloat(), QStringLiteral("###,###,###,##0.000"))
               : QString();
  };
  tela_.PESO_EMBALAGEM->setText(coluna("PESO_EMBALAGEM"));
  tela_.PESO_EMBALAGEM_PLASTICA->setText(coluna("PESO_EMBALAGEM_PLASTICA"));
  tela_.EMBALAGEM_INDIVIDUAL->setText(coluna("EMBALAGEM_INDIVIDUAL"));
  tela_.EMBALAGEM_COLETIVA->setText(coluna("EMBALAGEM_COLETIVA"));
}

void CalculoTara::ConfigurarRecipienteIndustrial(const QString& codigoProduto) {
  db::Query q(host::dataBase());
  q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ UTILIZA_RECIPIENTE_INDUSTRIAL, TARA_VARA FROM ZENTA_VEN.PRODUTO"
                          " WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO"));
  q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(codigoProduto);
  q.open();
  const bool usa = !q.isEmpty() && q.field(0).asFloat() == 1;
  if (!usa) {
    tela_.pnlTaraRecipienteIndustrial->setVisible(false);
    tela_.estado.vtaraVara = 0;
    tela_.B_Tara->setEnabled(false);
    return;
  }
  tela_.pnlTaraRecipienteIndustrial->setVisible(true);
  tela_.Q_RecipienteIndustrial.close();
  tela_.Q_RecipienteIndustrial.open();
  preencherRecipientes();
  tela_.estado.vtaraVara = q.field(1).asFloat();
  tela_.B_Tara->setEnabled(true);
}

void CalculoTara::preencherRecipientes() {
  db::Query& r = tela_.Q_RecipienteIndustrial;
  tela_.cmbRecipienteIndustrial->clear();
  for (r.first(); !r.eof(); r.next())
    tela_.cmbRecipienteIndustrial->addItem(r.fieldByName(QStringLiteral("DESCRICAO")).asString(),
                                           r.fieldByName(QStringLiteral("CODIGO")).value());
  r.first();
  tela_.cmbRecipienteIndustrial->setCurrentIndex(r.isEmpty() ? -1 : 0);
}

void CalculoTara::RestaurarRecipienteIndustrial() {
  if (!tela_.pnlTaraRecipienteIndustrial->isVisibleTo(&tela_)) return;
  db::Query& r = tela_.Q_RecipienteIndustrial;
  db::Query q(host::dataBase());
  q.setSql(QStringLiteral(
      "SELECT /*PRG# 4902*/ LE.ID_RECIPIENTE_INDUSTRIAL, LE.QTDE_VARA FROM ZENTA_PCP.LOTE_ENTRADA LE"
      " JOIN ZENTA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = LE.ID_TABELA_PCP"
      " JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"
      " WHERE TRUNC(LE.DATA_PRODUCAO) = TRUNC(SYSDATE) AND T.ID_LINHA_PRODUCAO = :ID_LINHA"
      " AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO ORDER BY LE.ID_LOTE_ENTRADA DESC FETCH FIRST 1 ROWS ONLY"));
  q.paramByName(QStringLiteral("ID_LINHA")).setFloat(tela_.idLinha());
  q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setText(tela_.Edit2->text().trimmed());
  q.open();
  if (q.isEmpty() || q.field(0).isNull()) {
    tela_.cmbRecipienteIndustrial->setCurrentIndex(r.active() && !r.isEmpty() ? r.recNo() : -1);
    return;
  }
  tela_.edtVaras->setValue(static_cast<int>(q.field(1).asInteger()));
  if (r.locate(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL"), q.field(0).asInteger()))
    tela_.cmbRecipienteIndustrial->setCurrentIndex(
        tela_.cmbRecipienteIndustrial->findData(r.fieldByName(QStringLiteral("CODIGO")).value()));
}

void CalculoTara::AtualizaTaraRecipiente() {
  EstadoEstacao& e = tela_.estado;
  db::Query& r = tela_.Q_RecipienteIndustrial;
  const bool emUso = r.active() && tela_.pnlTaraRecipienteIndustrial->isVisibleTo(&tela_);
  double peso = 0;
  if (emUso) {
    // The dataset follows the picker.
    const int i = tela_.cmbRecipienteIndustrial->currentIndex();
    if (i >= 0 && r.locate(QStringLiteral("CODIGO"), tela_.cmbRecipienteIndustrial->itemData(i)))
      peso = r.fieldByName(QStringLiteral("PESO")).asFloat();
    else if (!r.isEmpty() && i >= 0)
      peso = r.fieldByName(QStringLiteral("PESO")).asFloat();
  } else {
    tela_.edtVaras->setValue(0);
  }
  const TaraRecipiente t = calcularTaraRecipiente(emUso, peso, tela_.edtVaras->value(), e.vtaraVara);
  e.vTaraTotalRecipiente = t.total;
  e.vTaraTotalVara = t.totalVara;
  tela_.lblTaraRecipiente->setText(formatarNumero(t.recipiente, QStringLiteral("0.000")));
  tela_.lblTaraVara->setText(formatarNumero(t.totalVara, QStringLiteral("0.000")));
  Atualiza_Tara();
}

void CalculoTara::configurarRecipiente(const QString& codigoProduto) {
  ConfigurarRecipienteIndustrial(codigoProduto);
  RestaurarRecipienteIndustrial();
  AtualizaTaraRecipiente();
}

void CalculoTara::B_TaraClick() {
  if (tela_.B_Tara->isEnabled()) tela_.cmbRecipienteIndustrial->setFocus();
}

void CalculoTara::edtVarasEnter() { AtualizaTaraRecipiente(); }

}  // namespace station
