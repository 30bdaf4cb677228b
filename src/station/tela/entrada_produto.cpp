// Product entry: the product box's events, the codes read in it and the entry of a product with
// every check, default and message.
#include "station/tela/entrada_produto.h"

#include "host/session_services.h"
#include "host/standard_message.h"
#include "lookup/lookup_dialog.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/graficos/graficos_impressora.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/lotes/lotes_producao.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/paradas/controle_paradas.h"
#include "station/regras_estacao.h"
#include "station/sessao_estacao.h"
#include "station/sql_estacao.h"
#include "station/tela/captura_peso.h"
#include "station/tela/emissao_etiqueta.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/tela/pesagem_impressao.h"
#include "station/tela/taras.h"
#include "station/widgets_estacao.h"
#include "weighing/conexao_balanca.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace station {

namespace {

// With simNao false the box offers only OK. With true it offers only Sim and Não, and the caller
// must test the answer, as Edit2Exit does before it looks for another order.
ui::StationMessage caixa(const QString& texto, int painel, bool simNao = false) {
  ui::StationMessage m;
  m.panel = texto;
  m.panelFontSize = painel;
  m.ok = !simNao;
  m.sim = simNao;
  m.nao = simNao;
  return m;
}

// A product code as the plant keeps it: digits only.
bool codigoProdutoValido(const QString& texto) {
  // The empty text needs its own test because all_of is true for an empty range. The comparison
  // with '0' to '9' is narrower than QChar::isDigit, which also accepts decimal digits of other
  // scripts.
  return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Restores a flag when the scope ends.
class Marcador {
 public:
  // Keeps the value found instead of assuming false, so a marker opened inside another on the same
  // flag does not clear it before the outer one ends.
  explicit Marcador(bool& f) : f_(f), antes_(f) { f_ = true; }
  ~Marcador() { f_ = antes_; }

 private:
  // Held by reference, so the flag must live longer than the marker.
  bool& f_;
  bool antes_;
};

}  // namespace

bool EntradaProduto::temEtiquetasInternasLidas() { return !e().etiquetasInternasLidas.isEmpty(); }

// Takes the picture of the box that Edit2Exit later compares with. An empty box is stored as "0",
// which Edit2Exit reads as no previous product, so it asks no question about internal labels
// already read. The orders of a loaded product are looked up again, except on a line of type "T".
void EntradaProduto::Edit2Enter() {
  EstadoEstacao& s = e();
  s.codigoEAN13Lido.clear();
  s.v_utilizaQRCODE = false;
  const QString t = tela_.Edit2->text().trimmed();
  s.codigo_produto_old = t.isEmpty() ? QStringLiteral("0") : t;
  s.codigo_produto_old_pecas = s.codigo_produto_old;
  if (tela_.produtoCarregado() && tela_.tipoProcessoLinha() != QLatin1String("T"))
    LocalizaOrdemProducao(tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
}

void EntradaProduto::Edit2Change() {
  produtoAlterado();
  tela_.leituras().Edit2Alterado();
}

// Undoes what belonged to the previous product: the active weighing, the fixed-date mark and the
// scale buffer. The weight confirmation and Nova_Pesagem are reset only when
// trocarProdBalancaZerada is 1.
void EntradaProduto::produtoAlterado() {
  EstadoEstacao& s = e();
  s.pesagemAtiva = false;
  tela_.cbDataFixa->setChecked(false);
  if (tela_.conexao().parametroPeriferico().trocarProdBalancaZerada == 1) {
    tela_.captura().confirmar(false);
    s.Nova_Pesagem = false;
  }
  tela_.limparBufferBalanca();
}

void EntradaProduto::entrarProduto(const QString& texto) { entrarProduto(texto, tela_.Edit2->text()); }

// anterior is passed in because the box already shows the new text when the two are compared.
// Naming the same code again, blanks aside, skips produtoAlterado but still runs the whole of
// Edit2Exit.
void EntradaProduto::entrarProduto(const QString& texto, const QString& anterior) {
  tela_.Edit2->setText(texto);
  if (texto.trimmed() != anterior.trimmed()) produtoAlterado();
  Edit2Exit();
}

// Collects a code key by key and resolves it on Enter. In bar-code mode a key that is not a digit
// returns true at once and is not stored; other keys return false, and Enter returns true on each
// path.
bool EntradaProduto::Edit2KeyPress(QChar tecla, bool enter) {
  EstadoEstacao& s = e();
  if (!enter) {
    if (tela_.ModoCodigoBarras()) {
      if (!tecla.isDigit()) return true;
      s.codigoEAN13Lido += tecla;
    }
    // The '=' opens a QR code only while no digit has been collected. For "x=123&456" the x is
    // ignored, '=' turns reading on, 123 is collected, '&' turns reading off and 456 is dropped,
    // leaving "123". Without any '=' every digit typed is collected.
    if (tecla == QLatin1Char('=') && s.codigoProtudoEtiquetaInterna.isEmpty()) {
      s.v_lerQRCODE = true;
      s.v_utilizaQRCODE = true;
    } else if (tecla == QLatin1Char('&')) {
      s.v_lerQRCODE = false;
    } else if (tecla.isDigit() && (s.v_lerQRCODE || !s.v_utilizaQRCODE)) {
      s.codigoProtudoEtiquetaInterna += tecla;
    }
    return false;
  }
  if (const auto produto = produtoEtiquetaInterna(s.codigoProtudoEtiquetaInterna)) {
    const QString codigo = QString::number(*produto);
    // Once internal labels have been read, a label of another product is turned away: the box goes
    // back to the product of the first label and Edit2Exit does not run, so the labels already
    // read are kept.
    if (temEtiquetasInternasLidas() && codigo != s.produtoPrimeiraEtiquetaInterna) {
      ui::prompter().standardMessage(QStringLiteral("Etiqueta pertence ao produto (") + codigo +
                                         QStringLiteral("), diferente do produto da produção!"),
                                     20, false);
      tela_.Edit2->setText(s.produtoPrimeiraEtiquetaInterna);
      s.codigoProtudoEtiquetaInterna.clear();
      return true;
    }
    tela_.Edit2->setText(codigo);
    Edit2Exit();
    // Cleared only after Edit2Exit, which reads this code to know that a complete internal label
    // was entered. passosFinais clears it too, but Edit2Exit has early returns that do not get
    // there.
    s.codigoProtudoEtiquetaInterna.clear();
    return true;
  }
  // When the piece box can be used, Enter just moves the focus there. Otherwise the focus would
  // stay where it is, so the entry is run directly.
  if (tela_.AdrockSpinEdit1->isEnabled() && tela_.AdrockSpinEdit1->isVisible()) tela_.AdrockSpinEdit1->setFocus();
  else Edit2Exit();
  return true;
}

void EntradaProduto::AdrockSpinEdit1Enter() {
  if (!tela_.Edit2->text().trimmed().isEmpty()) return;
  ui::prompter().standardMessage(QStringLiteral("Operação não permitida!\rInforme o produto que será produzido."), 15, false);
  tela_.Edit2->setFocus();
}

// Common end of a refused entry: capture off, message, lot texts emptied and focus back on the
// product. It does not stop the caller, which must return by itself. limparOrdem also leaves the
// order box with no selection.
void EntradaProduto::rejeitar(const QString& texto, int painel, bool limparOrdem) {
  EstadoEstacao& s = e();
  tela_.captura().Desliga();
  ui::prompter().stationMessage(caixa(texto, painel));
  tela_.Label22->clear();
  tela_.Label16->clear();
  tela_.Edit2->setFocus();
  // Emptied after setFocus, because Edit2Enter writes codigo_produto_old from the box. With the
  // old product and item gone, a later entry no longer matches them and goes through the checks of
  // a new entry.
  s.codigo_produto_old.clear();
  s.id_item_tabela_pcp_old.clear();
  if (limparOrdem) {
    tela_.cmbPrioridadeOP->setCurrentIndex(-1);
  }
}

void EntradaProduto::limparProdutoRecusado() {
  tela_.Label5->clear();
  for (QLabel* l : {tela_.lblPesoBruto, tela_.lblTara, tela_.lblPesoLiq}) l->setText(QStringLiteral("0.000"));
  tela_.captura().confirmar(false);
  tela_.Q_DetalhesProduto.close();
  tela_.B_SaldoProducao->setEnabled(false);
}

// Returns true when the text was refused, and the caller must then stop. Edit2Exit passes the
// product taken from a portioned label, not the label itself, so such a label is not refused here
// for its own format.
bool EntradaProduto::recusarTextoNaoProduto(const QString& texto) {
  if (codigoProdutoValido(texto)) return false;
  EstadoEstacao& s = e();
  // The text names no product: the message of a product without any order, and the entry locked,
  // as for a code that no order holds.
  s.codigo_produto_new.clear();
  s.codigo_produto_new_pecas.clear();
  s.codigo_produto_old.clear();
  s.id_item_tabela_pcp_old.clear();
  ui::prompter().stationMessage(
      caixa(QStringLiteral("Não existe Ordem de Produção ativa para o Produto ") + texto + QStringLiteral("!"), 13));
  tela_.Habilita_Desabilita_Botoes(0);
  // Edit2Exit returns right after this refusal without passosFinais, so digits left here would be
  // joined to those of the next code.
  s.codigoProtudoEtiquetaInterna.clear();
  limparProdutoRecusado();
  return true;
}

void EntradaProduto::pecasSomenteLeitura(bool somenteLeitura) {
  tela_.AdrockSpinEdit1->setReadOnly(somenteLeitura);
  tela_.AdrockSpinEdit1->setStyleSheet(somenteLeitura ? QStringLiteral("background:#d4d0c8;")
                                                      : QStringLiteral("background:white;color:black;"));
}

// Chooses the starting piece count and whether the operator may change it. The first case that
// fits wins: internal label 1, portioned label its own count, visible slaughter-lot panel 0, then
// the packing quantity. When the line does not ask for pieces, the count stays 1. Only the cases
// where the line asks for them unlock the box.
void EntradaProduto::definirPecasPadrao() {
  EstadoEstacao& s = e();
  const db::Query& d = tela_.Q_DetalhesProduto;
  const double informar = db::toFloat(tela_.linha(QStringLiteral("INFORMAR_QTDE_PECAS")));
  int pecas = 1;
  bool somenteLeitura = true;
  if (d.fieldByName(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).asFloat() == 1) {
    pecas = 1;
  } else if (s.leituraEtiquetaPorcionado) {
    pecas = s.etiquetaPorcionado.quantidadePeca;
  } else if (d.fieldByName(QStringLiteral("LOTE_ABATE_ETIQUETA")).asFloat() == 1 && tela_.lotes().painelLoteAbateVisivel()) {
    pecas = 0;
  } else if (s.Operacao != QLatin1String("RE") && informar != 0) {
    const double minimo = d.fieldByName(QStringLiteral("QTD_MINIMA_PECAS")).asFloat();
    const double maximo = d.fieldByName(QStringLiteral("QTD_MAXIMA_PECAS")).asFloat();
    // A product with one possible count uses it: minimum 12, maximum 12 and packing 10 give 12.
    // With minimum 5 and maximum 12, or both zero, the result is the packing quantity, 10. The
    // cast cuts off any fraction.
    pecas = static_cast<int>(minimo > 0 && maximo > 0 && minimo == maximo
                                 ? maximo
                                 : d.fieldByName(QStringLiteral("QUANTIDADE_EMBALAGEM")).asFloat());
    somenteLeitura = false;
  } else if (s.Operacao == QLatin1String("RE") && informar != 0) {
    pecas = static_cast<int>(d.fieldByName(QStringLiteral("QUANTIDADE_EMBALAGEM")).asFloat());
    somenteLeitura = false;
  }
  // The default is not an operator's change, so the spin box must not signal it.
  const QSignalBlocker bloqueio(tela_.AdrockSpinEdit1);
  tela_.AdrockSpinEdit1->setValue(pecas);
  pecasSomenteLeitura(somenteLeitura);
}

// Takes the lot from the order item. When the item has no lot parameter, or the user chose the lot
// for the box, it returns before touching the state, so the lot already in use stays.
void EntradaProduto::loteDoItem() {
  EstadoEstacao& s = e();
  const db::Query& d = tela_.Q_DetalhesProduto;
  if (d.fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).isNull() || s.gerandoCaixaEmLoteEspecificadoPeloUsuario) return;
  s.parametro_lote = d.fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).asFloat();
  s.operacao_lote = d.fieldByName(QStringLiteral("OPERACAO_LOTE")).asString();
  const QString numero = d.fieldByName(QStringLiteral("NUMERO_LOTE")).asString();
  tela_.Label22->setText(numero);
  const QString descricao = db::toText(host::BuscaValor(
      QStringLiteral("ZENTA_PCP.PARAMETRO_LOTE"), QStringLiteral("DESCRICAO"), QStringLiteral("NUMERO_LOTE"),
      numero.toDouble(), QStringLiteral(" codigo_empresa = ") + QString::number(tela_.codigoEmpresa())));
  tela_.Label16->setText(descricao);
  if (descricao.trimmed().isEmpty()) {
    ui::prompter().standardMessage(
        QStringLiteral("Parametro Lote Inválido!\rVerifique se a Descrição esta informada no Lote: ") + numero, 18, true);
    ui::silentStop();
  }
}

// Both flags start false and stay so without a loaded product, for an operation other than "P",
// when no destination is found or when the query fails.
void EntradaProduto::regraControlePecas() {
  EstadoEstacao& s = e();
  s.utilizaControlePC = false;
  s.DataProducaoDataAbate = false;
  if (!tela_.produtoCarregado() ||
      tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("OPERACAO")).asString() != QLatin1String("P"))
    return;
  try {
    db::Connection& c = host::dataBase().connection();
    const QVariant ov = tela_.Q_DetalhesProduto.fieldByName(QStringLiteral("ID_ORDEM_VENDA")).value();
    // An item with a sales order follows the destination of that order. Without one, the
    // domestic-market destination of type 'D' decides.
    const db::Rows r =
        db::isNull(ov)
            ? c.select(QStringLiteral("SELECT /*PRG# 4902*/ UTILIZA_CONTROLE_PECA, DATA_PRODUCAO_DATA_ABATE"
                                      " FROM ZENTA_PEC.DESTINO_ABATE WHERE MERCADO_INTERNO = 1 AND TIPO_DESTINO = 'D'"))
            : c.select(QStringLiteral("SELECT /*PRG# 4902*/ D.UTILIZA_CONTROLE_PECA, D.DATA_PRODUCAO_DATA_ABATE"
                                      " FROM ZENTA_VEN.ORDEM_VENDA O JOIN ZENTA_PEC.DESTINO_ABATE D"
                                      " ON D.ID_DESTINO_ABATE = O.ID_DESTINO_ABATE WHERE O.ID_ORDEM_VENDA = :OV"),
                       {{QStringLiteral("OV"), ov}});
    if (r.empty()) return;
    // The line can switch off piece control for itself. That setting does not affect
    // DataProducaoDataAbate, which follows the destination alone.
    s.utilizaControlePC = db::toFloat(r.rows[0][0]) == 1 &&
                          db::toFloat(tela_.linha(QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ"))) == 0;
    s.DataProducaoDataAbate = db::toFloat(r.rows[0][1]) == 1;
  } catch (const std::exception&) {
    // Reset here as well, because the first flag may already be set when reading the second one
    // throws.
    s.utilizaControlePC = false;
    s.DataProducaoDataAbate = false;
  }
}

// Runs the whole entry: text, order, checks of a new entry, details, then tare, weights and date
// permission. A refusal returns before passosFinais, so whatever must be cleared on that path is
// cleared by the refusal itself.
void EntradaProduto::Edit2Exit() {
  // The message boxes and focus changes below can make the product box lose focus again while an
  // entry is still running. The flag turns that second call into nothing.
  if (emEntrada_) return;
  Marcador marcador(emEntrada_);
  EstadoEstacao& s = e();
  const QString tipo = tela_.tipoProcessoLinha();
  const bool tendal = tipo == QLatin1String("T");
  const bool comArquivo = tela_.arquivoBalancaConfigurado();
  // 1-2.
  const QString texto = tela_.Edit2->text().trimmed();
  if (texto.isEmpty() || texto == QLatin1String("0")) {
    s.codigo_produto_new = texto;
    s.codigo_produto_new_pecas = texto;
    tela_.Label5->clear();
    const QSignalBlocker bloqueio(tela_.AdrockSpinEdit1);
    tela_.AdrockSpinEdit1->setValue(0);
    tela_.B_SaldoProducao->setEnabled(false);
    tela_.CheckBox5->setEnabled(false);
    passosFinais();
    return;
  }
  // A portioned label names its product in the label: the order is resolved for that product.
  QString produto = texto;
  if (pareceEtiquetaPorcionado(texto)) {
    const auto etq = lerEtiquetaPorcionado(texto);
    if (!etq) {
      rejeitar(QStringLiteral("Código de Barras de Porcionados inválido!"), 15, true);
      limparProdutoRecusado();
      return;
    }
    produto = QString::number(etq->codigoProduto);
  }
  if (recusarTextoNaoProduto(produto)) return;
  s.codigo_produto_new = produto;
  s.codigo_produto_new_pecas = texto;
  // 3. Internal labels already read for another product.
  const bool codigoInternoCompleto = produtoEtiquetaInterna(s.codigoProtudoEtiquetaInterna).has_value();
  if (s.codigo_produto_new != s.codigo_produto_old && s.codigo_produto_old != QLatin1String("0") &&
      !codigoInternoCompleto && temEtiquetasInternasLidas()) {
    if (ui::prompter().message(QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?"),
                               ui::MessageType::Confirmation, {ui::Button::Yes, ui::Button::No}) != ui::Button::Yes) {
      // On No the old code returns to the box and the labels read are kept. The order has not been
      // looked up yet, so nothing else needs undoing.
      tela_.Edit2->setText(s.codigo_produto_old);
      return;
    }
    tela_.AdrockSpinEdit1->setValue(0);
    tela_.leituras().esquecerEtiquetasInternas();
  }
  // 4. The order.
  const QString produtoAnterior = s.codigo_produto_old;
  const QString itemAnterior = s.id_item_tabela_pcp_old;
  LocalizaOrdemProducao(s.codigo_produto_new);
  s.id_tabela_pcp_new = db::toText(tela_.ordemSelecionada());
  tela_.paradas().setIdTabelaPCP(tela_.ordemSelecionada());
  if (db::toFloat(tela_.ordemSelecionada()) == 0) {
    limparProdutoRecusado();
    if (!s.AbortaProcesso)
      ui::error(QStringLiteral(
          "Não existe OP ativa ou usuário não tem permissão no turno da linha de produção ! Por Favor verifique!"));
    return;
  }
  // 5.
  if (tela_.painelProcessoVisivel()) tela_.atualizarProdutos();
  // Without a bar code read this time, the last one is carried over, so its absence alone does not
  // count as a change.
  if (s.codigoEAN13Lido.isEmpty()) s.codigoEAN13Lido = s.codigoEAN13LidoOld;
  // 6. A new entry.
  const bool nova = s.codigo_produto_new != produtoAnterior || s.id_item_tabela_pcp_new != itemAnterior ||
                    s.codigoEAN13Lido != s.codigoEAN13LidoOld || codigoInternoCompleto || !tela_.produtoCarregado();
  s.codigoEAN13LidoOld = s.codigoEAN13Lido;
  if (nova && tela_.Edit2->isEnabled()) {
    // 6.1
    tela_.tara().configurarRecipiente(s.codigo_produto_new);
    s.codigoProtudoEtiquetaInternaOLD = s.codigoProtudoEtiquetaInterna;
    s.qtdePecaLoteOld = 0;
    // 6.2
    if (tela_.CheckBox2->isChecked() && s.parametrizado && comArquivo) tela_.captura().ligarChave(true);
    // 6.3
    tela_.B_SaldoProducao->setEnabled(!tendal);
    // 6.4 Portioned label.
    if (pareceEtiquetaPorcionado(texto)) {
      s.leituraEtiquetaPorcionado = true;
      // The label has a value here, since the same text was already read successfully when the
      // product was resolved at the top.
      s.etiquetaPorcionado = *lerEtiquetaPorcionado(texto);
    } else {
      s.leituraEtiquetaPorcionado = false;
    }
    // 6.5 EAN and pre-weighing.
    db::Connection& c = host::dataBase().connection();
    // One row answers three checks: the pre-weighing flag, the number of EAN codes and the type of
    // the latest block record of the material. A material without block history counts as 'D', so
    // only a latest record 'B' refuses it.
    const db::Rows produtoLido = c.select(
        QStringLiteral("SELECT /*PRG# 4902*/ P.UTILIZA_PRE_PESAGEM,"
                       " (SELECT COUNT(*) FROM ZENTA_VEN.PRODUTO_EAN E WHERE E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO),"
                       " NVL((SELECT H.TIPO FROM ZENTA_MAT.HISTORICO_BLOQUEIO_MATERIAL H"
                       "   WHERE H.CODIGO_MATERIAL = P.CODIGO_MATERIAL"
                       "   ORDER BY H.ID_HISTORICO_BLOQUEIO_MATERIAL DESC FETCH FIRST 1 ROWS ONLY), 'D')"
                       " FROM ZENTA_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :C"),
        {{QStringLiteral("C"), s.codigo_produto_new}});
    // A product code missing from the table gives no row and ends in the same EAN message as a
    // product with a count of 0.
    if (produtoLido.empty() || db::toFloat(produtoLido.rows[0][1]) == 0) {
      rejeitar(QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!"), 15, true);
      limparProdutoRecusado();
      return;
    }
    s.vUtilizaPrePesagem = db::toFloat(produtoLido.rows[0][0]) == 1;
    // 6.6 Blocked material.
    if (db::toText(produtoLido.rows[0][2]) == QLatin1String("B")) {
      rejeitar(QStringLiteral("O Produto informado está bloqueado. Verifique!"), 15, false);
      limparProdutoRecusado();
      return;
    }
    // 6.7 Details.
    LocalizaOrdemProducao(s.codigo_produto_new);
    abrirDetalhes(tela_.ordemSelecionada(), s.id_item_tabela_pcp_new, s.codigo_produto_new);
    if (tela_.produtoCarregado()) {
      detalhesAbertos(tipo, comArquivo);
    } else {
      // 6.10 Details not found.
      if (comArquivo && s.parametrizado) tela_.captura().Desliga();
      tela_.lotes().regraPainelLoteAbate();
      tela_.captura().ConfigurarPesoPadrao(true);
      {
        const QSignalBlocker bloqueio(tela_.AdrockSpinEdit1);
        tela_.AdrockSpinEdit1->setValue(0);
      }
      tela_.CheckBox5->setEnabled(false);
      limparProdutoRecusado();
      const int r = ui::prompter().stationMessage(
          caixa(QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?"), 13, true));
      // Closed before the new search, because substituirOrdem accepts Q_Prioridade_OP only when it
      // is active and has rows. Rows from an earlier search could otherwise be taken for its
      // result.
      tela_.Q_Prioridade_OP.close();
      tela_.Q_OrdemProducaoDefault.close();
      if (r == 6) {
        LocalizaProximaOrdem();
        if (substituirOrdem()) detalhesAbertos(tipo, comArquivo);
      } else {
        tela_.Edit2->setFocus();
      }
    }
    // 6.11
    tela_.lotes().BuscaLote();
  }
  // 7.
  tela_.tara().Atualiza_Tara();
  tela_.captura().AtualizaPesoPadrao();
  regraControlePecas();
  // 8.
  tela_.emissao().AtualizaPermissaoDataImpressa();
  // 9. A portioned label carries its own weight.
  if (s.leituraEtiquetaPorcionado && tela_.produtoCarregado()) {
    tela_.captura().ndtPesoPadraoExit();
    if (tela_.CheckBox2->isChecked()) tela_.pesagem().BitBtn31Click();
  }
  // 10.
  if (!comArquivo) s.pesagemAtiva = true;
  // 12. On-demand capture.
  if (tela_.captura().capturaSobDemanda() && !tela_.CheckBox5->isChecked() && tela_.produtoCarregado())
    tela_.captura().aguardarPesagemSobDemanda();
  passosFinais();
}

// Shared ending of an empty entry and of a completed one.
void EntradaProduto::passosFinais() {
  EstadoEstacao& s = e();
  // 13.
  s.codigoProtudoEtiquetaInterna.clear();
  tela_.graficos().reabrirGRF();
  // Orders are loaded but none is chosen in the box, so the order of the current row is selected.
  // Tare and standard weight are computed again because they were last worked out before this
  // selection.
  if (!tela_.Q_OrdemProducao.isEmpty() && tela_.cmbPrioridadeOP->currentIndex() < 0) {
    tela_.selecionarOrdemNaCaixa(tela_.Q_OrdemProducao.fieldByName(QStringLiteral("ID_TABELA_PCP")).value());
    tela_.tara().Atualiza_Tara();
    tela_.captura().AtualizaPesoPadrao();
  }
  tela_.regraPreEtiqueta();
}

// Moves the entry to the order found by LocalizaProximaOrdem. It returns true only when the
// details of the product opened in that order, and only then does Edit2Exit go on to
// detalhesAbertos.
bool EntradaProduto::substituirOrdem() {
  EstadoEstacao& s = e();
  db::Query& pr = tela_.Q_Prioridade_OP;
  if (!pr.active() || pr.isEmpty() || s.vIdTabelaPcP <= 0 || s.replicar == 1) return false;
  const QString produto = tela_.Edit2->text().trimmed();
  if (!codigoProdutoValido(produto)) return false;
  const qint64 ordem = static_cast<qint64>(s.vIdTabelaPcP);
  const QString item = pr.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asString();
  // The order found goes into the order box (among the candidates when it was not one).
  db::Query& op = tela_.Q_OrdemProducao;
  if (!op.active() || !op.locate(QStringLiteral("ID_TABELA_PCP"), ordem)) {
    host::InsereClausulaIn(9, static_cast<double>(ordem));
    tela_.abrirOrdemProducao(produto, false);
  }
  tela_.selecionarOrdemNaCaixa(ordem);
  // Confirms that the box really took the order. If not, it leaves before the product, item and
  // order state is changed.
  if (db::toFloat(tela_.ordemSelecionada()) != static_cast<double>(ordem)) return false;
  s.codigo_produto_new = produto;
  // Old and new values are made equal, so the next exit does not take the replaced order for a
  // change of product or item.
  s.codigo_produto_old = produto;
  s.id_item_tabela_pcp_new = item;
  s.id_item_tabela_pcp_old = item;
  s.id_tabela_pcp_new = db::toText(tela_.ordemSelecionada());
  tela_.paradas().setIdTabelaPCP(tela_.ordemSelecionada());
  tela_.pallets().regraPallet();
  abrirDetalhes(tela_.ordemSelecionada(), item, produto);
  return tela_.produtoCarregado();
}

// Fills the screen and the weight limits from the open details. It is reached both from a normal
// entry and after an order was replaced, so it must rely only on the details query and the station
// state.
void EntradaProduto::detalhesAbertos(const QString& tipo, bool comArquivo) {
  EstadoEstacao& s = e();
  const bool tendal = tipo == QLatin1String("T");
  tela_.lotes().regraPainelLoteAbate();
  const db::Query& d = tela_.Q_DetalhesProduto;
  tela_.captura().ConfigurarPesoPadrao(true);
  s.idioma_padrao = d.fieldByName(QStringLiteral("ID_IDIOMA")).asFloat();
  // 6.8 A workstation without serial port weighs only with the standard weight.
  if (tela_.conexao().parametroPeriferico().TerminalSemPortaSerial != 0 &&
      d.fieldByName(QStringLiteral("PERMITE_PESO_PADRAO")).asFloat() == 0) {
    rejeitar(QStringLiteral("Este terminal está configurado para não usar porta serial. É necessário informar um "
                            "produto que permita peso padrão!!!"),
             10, false);
  }
  // 6.9 Details found.
  if (tipo == QLatin1String("D") || tipo == QLatin1String("E") || tipo == QLatin1String("M") ||
      tipo == QLatin1String("I")) {
    if (d.fieldByName(QStringLiteral("ID_EMBALAGEM")).isNull()) {
      if (comArquivo && s.parametrizado) tela_.captura().Desliga();
      ui::prompter().stationMessage(caixa(QStringLiteral("Este produto não possui embalagem! Favor rever o cadastro!"), 13));
    }
  }
  const QString descricao = d.fieldByName(QStringLiteral("DESCRICAO")).asString();
  const double pesoBruto = d.fieldByName(QStringLiteral("PESO_BRUTO")).asFloat();
  if (!tendal) {
    QFont f = tela_.Label5->font();
    // Longer descriptions get a smaller font: 30 characters use 24 points, 35 use 21 and 45 use
    // 18.
    f.setPointSize(descricao.size() <= 30 ? 24 : descricao.size() <= 40 ? 21 : 18);
    tela_.Label5->setFont(f);
    tela_.Label5->setText(descricao);
    // These two hold the text of the box, not the product resolved from it. Leaving the box with
    // the same text keeps the piece count already there, while another portioned label of the same
    // product sets it anew.
    if (s.codigo_produto_new_pecas != s.codigo_produto_old_pecas) definirPecasPadrao();
    loteDoItem();
    const LimitesPeso l = limitesPeso(false, pesoBruto, d.fieldByName(QStringLiteral("LIMITE_MINIMO_PESO")).asFloat(),
                                      d.fieldByName(QStringLiteral("LIMITE_MAXIMO_PESO")).asFloat());
    s.peso_minimo = l.minimo;
    s.peso_maximo = l.maximo;
    AjustaDataProducao();
  } else if (d.fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("T")) {
    ui::prompter().stationMessage(caixa(QStringLiteral("Este Produto não pertence à Linha de Produto Carne com Osso!"), 11));
    tela_.Edit2->setFocus();
  } else {
    tela_.Label5->setText(descricao);
    const QSignalBlocker bloqueio(tela_.AdrockSpinEdit1);
    if (d.fieldByName(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).asFloat() == 1) {
      tela_.AdrockSpinEdit1->setValue(1);
    } else if (db::toFloat(tela_.linha(QStringLiteral("INFORMAR_QTDE_PECAS"))) == 0) {
      tela_.AdrockSpinEdit1->setValue(1);
      pecasSomenteLeitura(true);
    } else {
      tela_.AdrockSpinEdit1->setValue(static_cast<int>(d.fieldByName(QStringLiteral("QUANTIDADE_EMBALAGEM")).asFloat()));
    }
    // This line type passes zeros in place of the product's own minimum and maximum, so only the
    // gross weight and the first argument vary the result.
    const LimitesPeso l = limitesPeso(true, pesoBruto, 0, 0);
    s.peso_minimo = l.minimo;
    s.peso_maximo = l.maximo;
    AjustaDataProducao();
  }
  s.vProdutoExigeLeituraEtiqueta = d.fieldByName(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).asFloat() == 1;
  if (s.vProdutoExigeLeituraEtiqueta) tela_.leituras().iniciarLeituraEtiquetasInternas();
}

// Product search by button. Cancelling the search leaves the current product as it is, and a
// product that came from a pre-label cannot be replaced this way.
void EntradaProduto::SpeedButton1Click() {
  EstadoEstacao& s = e();
  if (s.vPreEtiquetasID > 0) {
    ui::prompter().standardMessage(QStringLiteral("Produto informado pelo processo de Pré-Etiqueta"), 15, false);
    return;
  }
  tela_.Edit2->setFocus();
  db::Query& par = tela_.Q_Parametros;
  const bool controle = par.active() && !par.isEmpty() &&
                        par.fieldByName(QStringLiteral("UTILIZA_CONTROLE_PRODUCAO")).asFloat() == 1;
  const QString texto = sql::pesquisaProduto(tela_.painelProcessoVisivel(), db::toInteger(tela_.idProcesso()), controle,
                                             static_cast<qint64>(tela_.idLinha()), tela_.codigoEmpresa());
  lookup::TF_PesquisaGlobal5* pesquisa = lookup::F_PesquisaGlobal5();
  if (!pesquisa) return;
  QVariant resultado;
  if (!pesquisa->Open(texto, 1, resultado, {}, lookup::pgWordSearch)) return;
  // Called before the new code goes into the box, so that the old product recorded for Edit2Exit
  // is the one being replaced.
  Edit2Enter();
  tela_.TimerLeitorUSB->stop();
  entrarProduto(db::toText(resultado));
}

}  // namespace station
