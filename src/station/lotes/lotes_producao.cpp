// The production lot in force: the lot resolution that runs when production starts, after
// product entry and after each box, and the loading of the lot's parameters. The operator's lot
// change, the piece-range check and the slaughter lots build on these.
#include "station/lotes/lotes_producao.h"

#include "host/session_services.h"
#include "platform/ui/prompter.h"
#include "station/captura_peso.h"
#include "station/controles.h"
#include "station/sessao_estacao.h"

namespace station {

LotesProducao::LotesProducao(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}

void LotesProducao::CarregaParametroLote() {
  TF_ImpressaoEtiquetas& tela = tela_;
  EstadoEstacao& s = tela.estado;
  const QString numero = tela.Label22->text().trimmed();
  if (numero.isEmpty() || numero == QLatin1String("0")) return;
  db::Query& q = tela.Q_ParametroLote;
  q.close();
  q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(tela.codigoEmpresa());
  q.paramByName(QStringLiteral("NUMERO_LOTE")).setFloat(numero.toDouble());
  q.open();
  if (q.isEmpty()) {
    ui::StationMessage m;
    m.panel = QStringLiteral("Lote inválido!");
    m.panelColor = QColor(Qt::red);
    ui::prompter().stationMessage(m);
    return;
  }
  s.parametro_lote = q.fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).asFloat();
  s.valida_qtde_peca = q.fieldByName(QStringLiteral("VALIDA_QTDE_PECA")).asFloat() == 1;
  s.validaPesoMinimoMaximo = q.fieldByName(QStringLiteral("VALIDA_PESO")).asFloat() == 1;
  s.operacao_lote = q.fieldByName(QStringLiteral("OPERACAO")).asString().toUpper();
  tela.Label16->setText(q.fieldByName(QStringLiteral("DESCRICAO")).asString());
  s.loteSobra = q.fieldByName(QStringLiteral("SOBRA_PRODUCAO")).asFloat();
  if (s.operacao_lote == QLatin1String("RC")) s.reclassifica = true;
  tela.captura().ConfigurarPesoPadrao(false);
}

void LotesProducao::BuscaLote() {
  TF_ImpressaoEtiquetas& tela = tela_;
  EstadoEstacao& s = tela.estado;
  auto cor = [&tela](const char* c) {
    const QString estilo = QStringLiteral("color:%1;").arg(QString::fromLatin1(c));
    tela.Label22->setStyleSheet(estilo);
    tela.Label16->setStyleSheet(estilo);
    tela.B_Lote->setStyleSheet(estilo);
  };
  if (s.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
    cor("red");
    return;
  }
  cor("navy");
  const QVariant programa = db::isNull(tela.ordemSelecionada()) ? QVariant(s.vIdTabelaPcP) : tela.ordemSelecionada();
  const QVariant programacao = host::BuscaValor(QStringLiteral("ZENTA_PCP.TABELA_PCP"), QStringLiteral("DATA_PROGRAMACAO"),
                                                QStringLiteral("ID_TABELA_PCP"), db::toFloat(programa));
  const QString usuario = host::UsuarioAtual();
  // The user's own lots: the name is compared as it is (a LIKE would let "_" and "%" in a user
  // name match the lots of other users).
  const QString filtroUsuario = QStringLiteral(
      " AND EXISTS (SELECT 1 FROM ZENTA_PCP.PARAMETRO_LOTE_USUARIO U WHERE U.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE"
      " AND UPPER(U.USUARIO) = UPPER(:USUARIO))");
  db::Query q(host::dataBase());
  if (db::isNull(programacao) && tela.produtoCarregado() && !tela.Edit2->text().trimmed().isEmpty()) {
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ PL.NUMERO_LOTE \"Número do Lote\", PL.DESCRICAO \"Descrição\","
                            " PL.OPERACAO \"Operação\" FROM ZENTA_PCP.PARAMETRO_LOTE PL"
                            " JOIN ZENTA_PCP.ITEM_TABELA_PCP I ON I.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE"
                            " WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP AND I.ID_TABELA_PCP = :ID_TABELA_PCP"
                            " AND PL.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PL.ORIGEM = :ORIGEM") +
             filtroUsuario);
    q.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setFloat(s.id_item_tabela_pcp_new.toDouble());
    q.paramByName(QStringLiteral("ID_TABELA_PCP")).setFloat(db::toFloat(programa));
  } else {
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ PL.NUMERO_LOTE \"Número do Lote\", PL.DESCRICAO \"Descrição\","
                            " PL.OPERACAO \"Operação\", PL.ID_PARAMETRO_LOTE FROM ZENTA_PCP.PARAMETRO_LOTE PL"
                            " WHERE PL.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PL.ORIGEM = :ORIGEM AND PL.OPERACAO = :OPERACAO") +
             filtroUsuario);
    q.paramByName(QStringLiteral("OPERACAO")).setText(s.Operacao);
  }
  q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(tela.codigoEmpresa());
  q.paramByName(QStringLiteral("ORIGEM")).setText(s.Origem);
  q.paramByName(QStringLiteral("USUARIO")).setText(usuario);
  q.open();
  s.operacao_lote = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("Operação")).asString().toUpper();
  if (q.isEmpty()) {
    tela.Label22->clear();
    ui::StationMessage m;
    m.label = QStringLiteral(
        "Lote não cadastrado nos lotes de produção para este tipo de operação ou usuário sem permissão para o mesmo!");
    m.panel.clear();
    ui::prompter().stationMessage(m);
    return;
  }
  tela.Label22->setText(q.fieldByName(QStringLiteral("Número do Lote")).asString());
  tela.Label16->setText(q.fieldByName(QStringLiteral("Descrição")).asString());
  CarregaParametroLote();
}

void LotesProducao::regraPainelLoteAbate() {
  tela_.pnlLoteAbate->setVisible(false);
  tela_.pnlResumoLote->setVisible(false);
}

void LotesProducao::entradaLoteAbateF3() {}

void LotesProducao::b_confirmaLoteClick() {}

void LotesProducao::B_LoteClick() {}

void LotesProducao::navegarGradeLote(int tecla) { (void)tecla; }

bool LotesProducao::lotesAbateProntos() { return true; }

void LotesProducao::AdrockSpinEdit1Exit() {}

void LotesProducao::lotesAbateEtiqueta(labels::TEtiqueta& etiqueta) { (void)etiqueta; }

}  // namespace station
