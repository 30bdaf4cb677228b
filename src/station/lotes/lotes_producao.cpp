// The production lot in force: the lot resolution that runs when production starts, after
// product entry and after each box, the loading of the lot's parameters, the operator's lot
// change (temporary or definitive on the order item) and the piece-quantity range. The
// slaughter lots of the box live in lotes_abate.cpp beside this file.
#include "station/lotes/lotes_producao.h"
#include "station/lotes/paineis_lote.h"

#include "host/error_form.h"
#include "host/login_liberacao.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/lotes/altera_lote.h"
#include "station/tela/captura_peso.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/tela/taras.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <memory>

namespace station {

namespace {

// The user's own lots: the name is compared as it is (a LIKE would let "_" and "%" in a user
// name match the lots of other users).
const char* kFiltroUsuario =
    " AND EXISTS (SELECT 1 FROM ZENTA_PCP.PARAMETRO_LOTE_USUARIO U WHERE U.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE"
    " AND UPPER(U.USUARIO) = UPPER(:USUARIO))";

QString recusaPermissao(const QString& usuario) {
  return QStringLiteral("O usuário \"") + usuario + QStringLiteral("\" não possui permissão para alterar o lote!");
}

// Message with the text in the panel at a chosen font size; caixaRotulo below puts it in the label
// instead and leaves the sizes at their defaults.
void caixaPainel(const QString& texto, int fonte) {
  ui::StationMessage m;
  m.panel = texto;
  m.panelFontSize = fonte;
  ui::prompter().stationMessage(m);
}

void caixaRotulo(const QString& texto) {
  ui::StationMessage m;
  m.label = texto;
  ui::prompter().stationMessage(m);
}

// The lot in force as the station holds it: what the lot-change form writes.
struct LoteEmVigor {
  // The order of these fields matters: de() fills them by position in its braces, and swapping the
  // two flags would still compile.
  double parametro_lote = 0;
  bool valida_qtde_peca = false;
  bool validaPesoMinimoMaximo = false;
  QString numero;
  QString descricao;

  static LoteEmVigor de(const TF_ImpressaoEtiquetas& tela) {
    const EstadoEstacao& s = tela.estado;
    return {s.parametro_lote, s.valida_qtde_peca, s.validaPesoMinimoMaximo, tela.numeroLote(), tela.descricaoLote()};
  }
  // Puts the state back and goes through mostrarLote for number and description, so the screen and
  // the state agree again.
  void restaurar(TF_ImpressaoEtiquetas& tela) const {
    EstadoEstacao& s = tela.estado;
    s.parametro_lote = parametro_lote;
    s.valida_qtde_peca = valida_qtde_peca;
    s.validaPesoMinimoMaximo = validaPesoMinimoMaximo;
    tela.mostrarLote(numero, descricao);
  }
};

}  // namespace

// Sets the SQL of the queries once; later calls only change parameters, except Q_BuscaLote, whose
// text BuscaLote switches between the two versions below.
LotesProducao::LotesProducao(TF_ImpressaoEtiquetas& tela)
    : Q_BuscaLote(host::dataBase()), Q_Funcionario(host::dataBase()), Q_ValidaLote(host::dataBase()),
      Q_LoteAbateOrdemProducao(host::dataBase()), Q_UltimoLoteInformado(host::dataBase()), Q_ResumoLote(host::dataBase()),
      tela_(tela), painelLote_(new PainelLoteAbate), painelResumo_(new PainelResumoLote) {
  // The click runs inside host::guarded, like the grid's signals, since exceptions must not escape
  // into Qt's event loop.
  connect(painelLote_->b_confirmaLote, &QPushButton::clicked, this,
          [this] { host::guarded([this] { b_confirmaLoteClick(); }); });
  // Lot by company, origin and operation. This query and sqlBuscaLoteOP give the number,
  // description and operation the same aliases, so BuscaLote reads its result without knowing
  // which one ran.
  sqlBuscaLote = QStringLiteral(
                     "SELECT /*PRG# 4902*/ PL.NUMERO_LOTE \"Número do Lote\", PL.DESCRICAO \"Descrição\","
                     " PL.OPERACAO \"Operação\", PL.ID_PARAMETRO_LOTE FROM ZENTA_PCP.PARAMETRO_LOTE PL"
                     " WHERE PL.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PL.ORIGEM = :ORIGEM AND PL.OPERACAO = :OPERACAO") +
                 QString::fromLatin1(kFiltroUsuario);
  // Lot set on the order item. The operation is not a condition here, so this version has no
  // :OPERACAO parameter.
  sqlBuscaLoteOP = QStringLiteral(
                       "SELECT /*PRG# 4902*/ PL.NUMERO_LOTE \"Número do Lote\", PL.DESCRICAO \"Descrição\","
                       " PL.OPERACAO \"Operação\" FROM ZENTA_PCP.PARAMETRO_LOTE PL"
                       " JOIN ZENTA_PCP.ITEM_TABELA_PCP I ON I.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE"
                       " WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP AND I.ID_TABELA_PCP = :ID_TABELA_PCP"
                       " AND PL.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PL.ORIGEM = :ORIGEM") +
                   QString::fromLatin1(kFiltroUsuario);
  Q_BuscaLote.setSql(sqlBuscaLote);
  // NVL turns a right that was never filled in into 0, so null means not permitted and no password
  // asked.
  Q_Funcionario.setSql(QStringLiteral(
      "SELECT /*PRG# 4902*/ NVL(PERMITE_ALTERAR_LOTE_IMP_EQTA, 0) PERMITE_ALTERAR_LOTE_IMP_EQTA,"
      " NVL(SOLICITA_SENHA_ALTERA_LOTE, 0) SOLICITA_SENHA_ALTERA_LOTE FROM ZENTA_RH.FUNCIONARIO"
      " WHERE UPPER(USERNAME) = UPPER(:USERNAME)"));
  Q_ValidaLote.setSql(QStringLiteral(
      "SELECT /*PRG# 4902*/ 1 FROM ZENTA_PCP.PARAMETRO_LOTE_USUARIO WHERE ID_PARAMETRO_LOTE = :ID_PARAMETRO_LOTE"
      " AND USUARIO = :USUARIO"));
  // The raw-material lots of the order with exactly the typed sequence (no sequence stands for
  // "any lot": a box is tied only to the lot the operator named).
  Q_LoteAbateOrdemProducao.setSql(QStringLiteral(
      "SELECT /*PRG# 4902*/ LO.NUMERO_LOTE, OPL.ID_LOTE_ABATE FROM ZENTA_PCP.ORDEM_PRODUCAO OP"
      " JOIN ZENTA_PCP.ORDEM_PRODUCAO_LOTE OPL ON OPL.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"
      " JOIN ZENTA_PEC.LOTE_ABATE LO ON LO.ID_LOTE_ABATE = OPL.ID_LOTE_ABATE"
      " WHERE OP.ID_TABELA_PCP = :ID_TABELA_PCP AND LO.SEQUENCIA = :SEQUENCIA"
      " GROUP BY LO.NUMERO_LOTE, OPL.ID_LOTE_ABATE ORDER BY LO.NUMERO_LOTE DESC"));
  // The inner MAX picks the latest box of the product in the order, and the rows come in the order
  // they were recorded, so the pre-fill repeats that box's sequence.
  Q_UltimoLoteInformado.setSql(QStringLiteral(
      "SELECT /*PRG# 4902*/ LA.NUMERO_LOTE, LELA.ID_LOTE_ABATE, LA.SEQUENCIA, LELA.QUANTIDADE_PECA"
      " FROM ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE LELA JOIN ZENTA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = LELA.ID_LOTE_ABATE"
      " WHERE LELA.ID_LOTE_ENTRADA = (SELECT MAX(LE.ID_LOTE_ENTRADA) FROM ZENTA_PCP.LOTE_ENTRADA LE"
      "   JOIN ZENTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"
      "   WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO AND LE.ID_TABELA_PCP = :ID_TABELA_PCP)"
      " ORDER BY LELA.ID_LOTE_ENTRADA_LOTE_ABATE"));
  Q_ResumoLote.setSql(QStringLiteral(
      "SELECT /*PRG# 4902*/ LA.SEQUENCIA, LELA.QUANTIDADE_PECA FROM ZENTA_PCP.LOTE_ENTRADA_LOTE_ABATE LELA"
      " JOIN ZENTA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = LELA.ID_LOTE_ABATE"
      " WHERE LELA.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA ORDER BY LELA.ID_LOTE_ENTRADA_LOTE_ABATE DESC"));
}

// Loads the parameters of the lot whose number is on the screen; callers must show the number
// first. A blank number or "0" returns without touching the state.
void LotesProducao::CarregaParametroLote() {
  TF_ImpressaoEtiquetas& tela = tela_;
  EstadoEstacao& s = tela.estado;
  const QString numero = tela.numeroLote().trimmed();
  if (numero.isEmpty() || numero == QLatin1String("0")) return;
  db::Query& q = tela.Q_ParametroLote;
  q.close();
  q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(tela.codigoEmpresa());
  q.paramByName(QStringLiteral("NUMERO_LOTE")).setFloat(numero.toDouble());
  q.open();
  // An unknown number is reported in red and the parameters loaded before stay in force.
  if (q.isEmpty()) {
    ui::StationMessage m;
    m.panel = QStringLiteral("Lote inválido!");
    m.panelColor = QColor(Qt::red);
    ui::prompter().stationMessage(m);
    return;
  }
  // The flags are on only for exactly 1. The operation is kept in upper case, so the comparison
  // with "RC" below does not depend on how it was registered.
  s.parametro_lote = q.fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).asFloat();
  s.valida_qtde_peca = q.fieldByName(QStringLiteral("VALIDA_QTDE_PECA")).asFloat() == 1;
  s.validaPesoMinimoMaximo = q.fieldByName(QStringLiteral("VALIDA_PESO")).asFloat() == 1;
  s.operacao_lote = q.fieldByName(QStringLiteral("OPERACAO")).asString().toUpper();
  // Shows the same number again with the description just read, as the lot may have been chosen by
  // number alone.
  tela.mostrarLote(tela.numeroLote(), q.fieldByName(QStringLiteral("DESCRICAO")).asString());
  s.loteSobra = q.fieldByName(QStringLiteral("SOBRA_PRODUCAO")).asFloat();
  // This method only turns reclassifica on; a lot with another operation leaves it as it was.
  if (s.operacao_lote == QLatin1String("RC")) s.reclassifica = true;
  tela.captura().ConfigurarPesoPadrao(false);
}

// Finds the lot for the current order, operation and user and puts it in force. The colour tells
// which mode applies: blue for the automatic lot, red for one chosen by the operator.
void LotesProducao::BuscaLote() {
  TF_ImpressaoEtiquetas& tela = tela_;
  EstadoEstacao& s = tela.estado;
  auto cor = [&tela](const char* texto, const char* botao) {
    tela.corLote(QString::fromLatin1(texto));
    tela.B_Lote->setStyleSheet(QStringLiteral("color:%1;").arg(QString::fromLatin1(botao)));
  };
  // 1. The operator's lot stays in force.
  if (s.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
    // Only the colours change here, so this method can be called after each box without undoing
    // the operator's choice.
    cor("red", "red");
    return;
  }
  // 2.
  cor("blue", "navy");
  // The order selected on the screen comes first; without one, the id kept in the station's state
  // is used.
  const QVariant programa = db::isNull(tela.ordemSelecionada()) ? QVariant(s.vIdTabelaPcP) : tela.ordemSelecionada();
  const QVariant programacao = host::BuscaValor(QStringLiteral("ZENTA_PCP.TABELA_PCP"), QStringLiteral("DATA_PROGRAMACAO"),
                                                QStringLiteral("ID_TABELA_PCP"), db::toFloat(programa));
  // 3-4. A generic programme takes the order item's lot; others the lot of the operation.
  db::Query& q = Q_BuscaLote;
  q.close();
  // A null DATA_PROGRAMACAO marks the programme as generic. The item's lot also needs a loaded
  // product and a typed code, because the item id comes from the product; otherwise the lot of the
  // operation is used.
  if (db::isNull(programacao) && tela.produtoCarregado() && !tela.produtoDigitado().isEmpty()) {
    q.setSql(sqlBuscaLoteOP);
    q.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setFloat(s.id_item_tabela_pcp_new.toDouble());
    q.paramByName(QStringLiteral("ID_TABELA_PCP")).setFloat(db::toFloat(programa));
  } else {
    q.setSql(sqlBuscaLote);
    // Set only in this branch, since the other SQL has no such parameter. The parameters common to
    // both are set after the SQL is chosen.
    q.paramByName(QStringLiteral("OPERACAO")).setText(s.Operacao);
  }
  // 5.
  q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(tela.codigoEmpresa());
  q.paramByName(QStringLiteral("ORIGEM")).setText(s.Origem);
  q.paramByName(QStringLiteral("USUARIO")).setText(host::UsuarioAtual());
  q.open();
  // 6.
  s.operacao_lote = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("Operação")).asString().toUpper();
  // 7.
  if (q.isEmpty()) {
    // The number is blanked and the description kept; a later CarregaParametroLote then stops at
    // the blank number instead of loading an old one.
    tela.mostrarLote(QString(), tela.descricaoLote());
    caixaRotulo(QStringLiteral(
        "Lote não cadastrado nos lotes de produção para este tipo de operação ou usuário sem permissão para o mesmo!"));
    return;
  }
  // The number has to be on the screen before the next call, which reads it from there.
  tela.mostrarLote(q.fieldByName(QStringLiteral("Número do Lote")).asString(),
                   q.fieldByName(QStringLiteral("Descrição")).asString());
  CarregaParametroLote();
}

// Switches between the automatic lot and one chosen by the operator. Choosing takes the user's
// right, a second person's release where required, the form, and a check of the lot against the
// user. Until that check passes, leaving by any path puts the previous lot back.
void LotesProducao::B_LoteClick() {
  TF_ImpressaoEtiquetas& tela = tela_;
  EstadoEstacao& s = tela.estado;
  if (!tela.B_Lote->isEnabled()) return;
  // 1. Back to the automatic lot.
  if (s.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
    tela.B_Lote->setText(QStringLiteral("<F9>&Lote"));
    // Cleared before BuscaLote, which would otherwise return at its first test and keep the
    // operator's lot.
    s.gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
    BuscaLote();
    return;
  }
  // 2-3.
  const QString usuario = host::UsuarioAtual();
  Q_Funcionario.close();
  Q_Funcionario.paramByName(QStringLiteral("USERNAME")).setText(usuario);
  Q_Funcionario.open();
  // A user with no employee record leaves without a message; one whose record lacks the right gets
  // the refusal below.
  if (Q_Funcionario.isEmpty()) return;
  if (Q_Funcionario.fieldByName(QStringLiteral("PERMITE_ALTERAR_LOTE_IMP_EQTA")).asFloat() == 0) {
    caixaPainel(recusaPermissao(usuario), 13);
    return;
  }
  // 4. A second person with the right releases the change.
  if (Q_Funcionario.fieldByName(QStringLiteral("SOLICITA_SENHA_ALTERA_LOTE")).asFloat() == 1) {
    QString liberou;
    {
      // The inner block destroys the login form before the right of the person who logged in is
      // checked; only the name is carried out of it. Conected at 0 ends the change.
      host::TF_LoginLiberacaoPesagemDesossa login(&tela);
      login.exec();
      if (login.Conected == 0) return;
      liberou = login.Username;
    }
    db::Query f(host::dataBase());
    f.setSql(QStringLiteral("SELECT /*PRG# 4902*/ 1 FROM ZENTA_RH.FUNCIONARIO WHERE UPPER(USERNAME) = UPPER(:USERNAME)"
                            " AND PERMITE_ALTERAR_LOTE_IMP_EQTA = 1"));
    f.paramByName(QStringLiteral("USERNAME")).setText(liberou);
    f.open();
    if (f.isEmpty()) {
      caixaPainel(recusaPermissao(liberou), 13);
      return;
    }
  }
  // 5-8.
  s.pesagemAtiva = false;
  tela.limparBuffersBalanca();
  // Its destructor turns weighing on again at each exit from here on, exceptions included, but
  // only when no scale file is configured; with one, pesagemAtiva stays off in this method.
  struct Fim {
    TF_ImpressaoEtiquetas& tela;
    ~Fim() {
      if (!tela.arquivoBalancaConfigurado()) tela.estado.pesagemAtiva = true;
    }
  } fim{tela};
  {
    // The form writes the lot it validates straight into the station; until the change is
    // confirmed the lot in force is the one before it.
    const LoteEmVigor antes = LoteEmVigor::de(tela);
    bool confirmado = false;
    // Undoes the form's writes on cancel, on a refused lot and on an exception, as long as
    // confirmado is false. It holds a reference to the flag, so it sees the value at the moment
    // the block ends.
    struct Desfaz {
      TF_ImpressaoEtiquetas& tela;
      const LoteEmVigor& antes;
      const bool& confirmado;
      ~Desfaz() {
        if (!confirmado) antes.restaurar(tela);
      }
    } desfaz{tela, antes, confirmado};
    auto form = std::make_unique<TF_ImpressaoEtiquetasAlteraLote>(tela, &tela);
    form->exec();
    if (form->botaoSaida == 1) {
      // 7.
      Q_ValidaLote.close();
      // parametro_lote is the lot the form has just written; it is looked up once more for the
      // user who asked, not for the one who released the change.
      Q_ValidaLote.paramByName(QStringLiteral("ID_PARAMETRO_LOTE")).setFloat(s.parametro_lote);
      Q_ValidaLote.paramByName(QStringLiteral("USUARIO")).setText(usuario);
      Q_ValidaLote.open();
      if (Q_ValidaLote.isEmpty()) {
        caixaRotulo(QStringLiteral("Lote inexistente ou não permitido para o usuário! Verifique se está cadastrado nos "
                                   "lotes de produção ou se o usuário possui permissão para o mesmo!"));
      } else {
        // From here the new lot stays, even if a later step throws.
        confirmado = true;
        // Shown first because CarregaParametroLote takes the number from the screen; it then
        // replaces the old description with the new lot's.
        tela.mostrarLote(form->Edit1->text().trimmed(), tela.descricaoLote());
        CarregaParametroLote();
        if (tela.Edit2->isEnabled() && tela.Edit2->isVisible()) tela.Edit2->setFocus();
        if (form->CheckBox1->isChecked()) {
          // 0 means no order was found, and then there is no item to write the lot to.
          const double programa = idTabelaPcp();
          if (programa > 0) {
            // The product's sequential comes from the loaded details, or from a lookup by code
            // when they are not loaded.
            const QVariant produto = tela.produtoCarregado()
                                         ? tela.Q_DetalhesProduto.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).value()
                                         : host::BuscaValor(QStringLiteral("ZENTA_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                                            QStringLiteral("CODIGO_PRODUTO"), s.codigo_produto_new);
            // Written by order and product. The operator flag stays off after this, so the
            // automatic search goes on running for the next boxes.
            host::dataBase().connection().execute(
                QStringLiteral("UPDATE /*PRG# 4902*/ ZENTA_PCP.ITEM_TABELA_PCP SET ID_PARAMETRO_LOTE = :ID_PARAMETRO_LOTE"
                               " WHERE ID_TABELA_PCP = :ID_TABELA_PCP AND SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"),
                {{QStringLiteral("ID_PARAMETRO_LOTE"), s.parametro_lote},
                 {QStringLiteral("ID_TABELA_PCP"), programa},
                 {QStringLiteral("SEQUENCIAL_PRODUTO"), db::toFloat(produto)}});
          } else {
            caixaPainel(QStringLiteral("O Lote não pode ser definitivo porque ainda não foi localizada a Ordem de Produção!"),
                        15);
            // Without an order the lot is not written anywhere; it stays in force here.
            s.gerandoCaixaEmLoteEspecificadoPeloUsuario = true;
          }
        } else {
          // Temporary change: the flag holds the lot until the button is pressed again.
          s.gerandoCaixaEmLoteEspecificadoPeloUsuario = true;
        }
      }
    }
  }
  // 9.
  if (s.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
    // The caption now offers the way back. With the flag on, BuscaLote only paints the lot red and
    // does not search.
    tela.B_Lote->setText(QStringLiteral("<F9>&Voltar Lote"));
    BuscaLote();
  }
}

// The selected order if it has a positive id, else the one in the station's state, else 0. Callers
// treat 0 as no order.
double LotesProducao::idTabelaPcp() const {
  const QVariant ordem = tela_.ordemSelecionada();
  if (!db::isNull(ordem) && db::toFloat(ordem) > 0) return db::toFloat(ordem);
  return tela_.estado.vIdTabelaPcP > 0 ? tela_.estado.vIdTabelaPcP : 0;
}

void LotesProducao::recusarRange(double minimo, double maximo) {
  ui::StationMessage m;
  m.label = QStringLiteral(
                "A quantidade de peças informada está fora do intervalo configurado em Programação de Produção - "
                "Detalhes Programação de Produção - Aba - Produtos a Produzir (") +
            QString::number(minimo, 'g', 15) + QStringLiteral(" a ") + QString::number(maximo, 'g', 15) +
            QStringLiteral(") !");
  m.panelFontSize = 13;
  ui::prompter().stationMessage(m);
}

// Runs when the operator leaves the piece field: refreshes the tare, checks the count against the
// product's range and, if accepted, prepares the weight. A blank product code ends it at once.
void LotesProducao::AdrockSpinEdit1Exit() {
  TF_ImpressaoEtiquetas& tela = tela_;
  EstadoEstacao& s = tela.estado;
  if (tela.produtoDigitado().isEmpty()) return;
  const db::Query& d = tela.Q_DetalhesProduto;
  const bool detalhes = tela.produtoCarregado();
  // Without product details both limits are 0, so any count other than 0 falls outside the range.
  const double minimo = detalhes ? d.fieldByName(QStringLiteral("QTD_MINIMA_PECAS")).asFloat() : 0;
  const double maximo = detalhes ? d.fieldByName(QStringLiteral("QTD_MAXIMA_PECAS")).asFloat() : 0;
  if (detalhes) tela.tara().Atualiza_Tara();
  // A cleared spin box can still return its last number from value(), so the visible text decides
  // and blank counts as 0.
  const double pecas = tela.AdrockSpinEdit1->cleanText().trimmed().isEmpty() ? 0 : tela.AdrockSpinEdit1->value();
  // Zero passes whatever the minimum. With a range of 10 to 20, the counts 0, 10 and 20 pass,
  // while 9 and 21 are refused, provided valida_qtde_peca is on.
  const bool dentro = (minimo <= pecas && pecas <= maximo) || pecas == 0;
  if (!dentro && s.valida_qtde_peca) {
    recusarRange(minimo, maximo);
    // Where the label carries slaughter lots the count comes from the grid, so it is reset to 0
    // with signals blocked; for other products the focus returns to the field for a new count.
    if (detalhes && d.fieldByName(QStringLiteral("LOTE_ABATE_ETIQUETA")).asFloat() != 0) {
      const QSignalBlocker bloqueio(tela.AdrockSpinEdit1);
      tela.AdrockSpinEdit1->setValue(0);
    } else {
      tela.AdrockSpinEdit1->setFocus();
    }
    // Leaves before the weight is shown or weighing is turned on, so a refused count does not go
    // further.
    return;
  }
  // With this box checked the weight does not come from a reading of the scale: it is the net
  // weight of the label read, or the standard weight less the tare, for example 10 - 0.5 = 9.5.
  if (tela.CheckBox5->isChecked()) {
    if (s.leituraEtiquetaPorcionado) tela.captura().mostrarPesos(s.etiquetaPorcionado.pesoLiquido);
    else tela.captura().mostrarPesos(tela.ndtPesoPadrao->value() - s.p_tara);
  }
  if (tela.CheckBox2->isChecked() && !s.parametrizado) tela.captura().ligarChave(true);
  // With no scale file configured, weighing is turned on here, at the end of an accepted count.
  if (!tela.arquivoBalancaConfigurado()) s.pesagemAtiva = true;
}

}  // namespace station
