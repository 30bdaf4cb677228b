#include "station/estorno/estorno_etiqueta.h"

#include "host/error_form.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/estorno/caixa_emitida.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/sessao_estacao.h"
#include "station/tela/impressao_etiquetas.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include <optional>

namespace station {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void avisoAtencao(const QString& texto) {
  ui::prompter().messageBox(kAtencao, texto, ui::MessageType::Warning, {ui::Button::Ok});
}

void caixa(const QString& texto, std::optional<QColor> cor = std::nullopt, std::optional<int> fonte = std::nullopt) {
  ui::StationMessage m;
  m.panel = texto;
  m.panelColor = cor;
  m.panelFontSize = fonte;
  ui::prompter().stationMessage(m);
}

QString areaDaOrigem(const QString& origem) {
  if (origem == QLatin1String("M")) return QStringLiteral("pelo Miúdos!");
  if (origem == QLatin1String("P")) return QStringLiteral("pela Desossa!");
  if (origem == QLatin1String("E")) return QStringLiteral("pelo Embutidos!");
  if (origem == QLatin1String("I")) return QStringLiteral("pelo Industrializados!");
  if (origem == QLatin1String("T")) return QStringLiteral("pelo Tendal!");
  return QString();
}

}  // namespace

EstornoEtiqueta::EstornoEtiqueta(TF_ImpressaoEtiquetas& tela) : tela_(tela) {}
EstornoEtiqueta::~EstornoEtiqueta() = default;

QString EstornoEtiqueta::formaLeitura() { return tela_.sessao().formaLeituraEstorno().trimmed(); }

namespace {
void avisoPermissaoEstorno() {
  avisoAtencao(QStringLiteral("ATENÇÃO: É necessário configurar a permissão de Estorno Produção para o usuário: em "
                              "Parâmetros Módulo Produção -> Aba Permissões -> Aba Estorno Produção."));
}
}  // namespace

bool EstornoEtiqueta::verificarFormaLeitura() {
  if (!formaLeitura().isEmpty()) return true;
  avisoPermissaoEstorno();
  return false;
}

bool EstornoEtiqueta::verificarDireitoEstornoQualquer() {
  if (tela_.sessao().tipoPermissaoEstorno().trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0) return true;
  avisoPermissaoEstorno();
  return false;
}

std::unique_ptr<TF_ImpressaoEtiquetasDetalhe> EstornoEtiqueta::criarDetalhe(bool paraEstorno) {
  auto detalhe = std::make_unique<TF_ImpressaoEtiquetasDetalhe>(tela_.sessao().parametroPeriferico(), &tela_);
  if (paraEstorno) {
    detalhe->origemChamada = QStringLiteral("ESTORNO_PRODUCAO");
    detalhe->formaLeitura = formaLeitura();
  }
  detalhe->empresaLinha = tela_.codigoEmpresa();
  detalhe->vUtilizaPrePesagem = tela_.estado.vUtilizaPrePesagem;
  detalhe->esteiraAutomatizada = db::toFloat(tela_.linha(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA"))) == 1;
  const db::Query& par = tela_.Q_Parametros;
  if (par.active() && !par.isEmpty() && par.hasField(QStringLiteral("LIMITE_TEMPO_ESTORNO_ETIQUETA"))) {
    const db::Field f = par.fieldByName(QStringLiteral("LIMITE_TEMPO_ESTORNO_ETIQUETA"));
    detalhe->limiteTempoEstorno = f.isNull() ? 5 : f.asFloat();
  }
  detalhe->aoIdentificarIdioma = [this](const QVariant& idioma) {
    if (!db::isNull(idioma)) tela_.estado.idioma_padrao = db::toFloat(idioma);
  };
  return detalhe;
}

void EstornoEtiqueta::iniciar() {
  EstadoEstacao& e = tela_.estado;
  pesagemAntes_ = e.pesagemAtiva;
  if (tela_.balancaConectada()) e.pesagemAtiva = false;
  // The form reads with its own port: the station's reader lets it go (F1 opens it again).
  tela_.leituras().fecharLeitor();
  e.Estorno = true;
  // Locking the entry fields must not walk the focus through them: a disabled product field hands
  // it to the next field, and the piece field, entered without a product, refuses with a message.
  if (QWidget* f = QApplication::focusWidget();
      f == tela_.Edit2 || f == tela_.SpeedButton1 || f == tela_.AdrockSpinEdit1)
    tela_.setFocus();
  tela_.Habilita_Desabilita_Botoes(0);
}

void EstornoEtiqueta::finalizar() {
  EstadoEstacao& e = tela_.estado;
  e.Estorno = false;
  e.producao = true;
  tela_.Habilita_Desabilita_Botoes(1);
  // The piece field first (see Habilita_Desabilita_Botoes).
  for (QWidget* w : {static_cast<QWidget*>(tela_.AdrockSpinEdit1), static_cast<QWidget*>(tela_.SpeedButton1),
                     static_cast<QWidget*>(tela_.Edit2)}) {
    w->setEnabled(false);
  }
  tela_.Edit2->setStyleSheet(QStringLiteral("background:#d4d0c8;"));
  tela_.AdrockSpinEdit1->setStyleSheet(QStringLiteral("background:#d4d0c8;"));
  tela_.regraBotaoImprimir();
  // Idle: F1 starts production again; the weighing stopped for the reversal resumes.
  tela_.B_Producao->setEnabled(true);
  if (pesagemAntes_ && !tela_.arquivoBalancaConfigurado()) {
    e.pesagemAtiva = true;
    tela_.limparBuffersBalanca();
  }
  e.Nova_Pesagem = true;
}

void EstornoEtiqueta::B_EstornoClick() {
  if (!tela_.B_Estorno->isEnabled()) return;
  if (!verificarFormaLeitura()) return;
  iniciar();
  try {
    auto detalhe = criarDetalhe(true);
    if (detalhe->exec() == QDialog::Accepted && !detalhe->cancelou) estornarComFormulario(*detalhe);
  } catch (...) {
    finalizar();
    throw;
  }
  finalizar();
}

bool EstornoEtiqueta::estornarCaixa(const QString& numeroCaixa) {
  if (!verificarDireitoEstornoQualquer() || !verificarFormaLeitura()) return false;
  bool estornou = false;
  iniciar();
  try {
    auto detalhe = criarDetalhe(true);
    // The number is known: the form identifies it and asks the reason.
    detalhe->Edit1->setText(numeroCaixa.trimmed());
    detalhe->FormShow();
    detalhe->rbManual->setChecked(true);
    detalhe->cbEtiqueta->setChecked(true);
    detalhe->Pesquisar();
    if (detalhe->identificada() && detalhe->exec() == QDialog::Accepted && !detalhe->cancelou)
      estornou = estornarComFormulario(*detalhe);
  } catch (...) {
    finalizar();
    host::handleUncaughtException(std::current_exception());
    return false;
  }
  finalizar();
  return estornou;
}

bool EstornoEtiqueta::verificarOrigemSituacao(const CaixaEmitida& c) {
  if (c.origem != tela_.estado.Origem) {
    caixa(QStringLiteral("A Etiqueta ") + c.numeroCaixa + QStringLiteral(" deverá ser estornada ") + areaDaOrigem(c.origem),
          std::nullopt, 20);
    return false;
  }
  if (c.estorno != 0) {
    caixa(QStringLiteral("A Etiqueta ") + c.numeroCaixa + QStringLiteral(" já passou pelo Estorno!"), QColor(Qt::red), 20);
    return false;
  }
  if (c.expedido != 0) {
    caixa(QStringLiteral("A Etiqueta ") + c.numeroCaixa + QStringLiteral(" já foi Expedida!"), QColor(Qt::red), 20);
    return false;
  }
  return true;
}

bool EstornoEtiqueta::estornarComFormulario(TF_ImpressaoEtiquetasDetalhe& detalhe) {
  EstadoEstacao& e = tela_.estado;
  db::Database& banco = host::dataBase();
  // 4-5. The box.
  // The box the form looked up and showed: its number and its entry.
  const QString numero = detalhe.numeroCaixa();
  const CaixaEmitida c = lerCaixaEmitida(banco, numero, detalhe.idLoteEntrada());
  if (!c.encontrada) {
    caixa(QStringLiteral("Número de Etiqueta inexistente! [") + numero + QStringLiteral("]"), QColor(Qt::red));
    return false;
  }
  // 6.
  if (c.layoutInativo()) {
    ui::warning(QStringLiteral("Layout (") + db::toText(c.idLayoutExp) +
                QStringLiteral(") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com a cópia! [") +
                numero + QStringLiteral("]"));
    return false;
  }
  // 7.
  e.vUtilizaPrePesagem = c.utilizaPrePesagem;
  // 8-9.
  if (!verificarOrigemSituacao(c)) return false;
  // 10. A box of a closed pallet that holds other boxes: the pallet gets a new label.
  QVariant palletNovaEtiqueta;
  if (tela_.pallets().modoPallet()) {
    const PalletCaixa p = lerPalletCaixa(banco, c.idLoteEntrada);
    if (p.existe && p.situacao != QLatin1String("I") && p.caixas > 1) {
      if (!ui::confirm(QStringLiteral("Atenção! Essa etiqueta pertence ao Pallet ") + db::toText(p.idPallet) +
                       QStringLiteral(" já finalizado, caso confirme a operação uma nova Etiqueta de Pallet será impressa!")))
        return false;
      palletNovaEtiqueta = p.idPallet;
    }
  }
  // 11.
  PassosEstorno passos;
  passos.idLoteEntrada = c.idLoteEntrada;
  passos.idMotivoEstorno = detalhe.motivo();
  passos.descricaoMotivo = detalhe.descricaoMotivo();
  passos.desvincularProducaoAutomatica =
      db::toFloat(tela_.linha(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA"))) == 1 || c.utilizaPrePesagem;
  executarEstorno(banco, passos);
  // 12.
  if (!db::isNull(palletNovaEtiqueta)) tela_.pallets().ImprimeEtiquetaPallet(palletNovaEtiqueta);
  // 13.
  const bool workflow = db::toFloat(host::LeConfiguracao(QStringLiteral("UTILIZA_WF_PRODUCAO"))) != 0;
  caixa(workflow ? QStringLiteral("Estorno encaminhado para aprovação!")
                 : QStringLiteral("Estorno de Etiqueta realizado com sucesso!"),
        QColor(Qt::blue));
  // 14.
  tela_.BuscaResumoProducao(host::UsuarioAtual(), tela_.ordemSelecionada());
  if (tela_.painelProcessoVisivel()) tela_.atualizarProdutos();
  tela_.pallets().atualizaBuscaPallet();
  return true;
}

void EstornoEtiqueta::b_EstornaUltimaEtiquetaClick() {
  if (!tela_.b_EstornaUltimaEtiqueta->isEnabled()) return;
  EstadoEstacao& e = tela_.estado;
  // 1.
  if (!ui::confirm(QStringLiteral("Deseja estornar a última pesagem?"))) {
    pesagemAntes_ = e.pesagemAtiva;
    finalizar();
    return;
  }
  // 2.
  if (!verificarFormaLeitura()) return;
  const db::Query& par = tela_.Q_Parametros;
  const double motivoParametro =
      par.active() && !par.isEmpty() ? par.fieldByName(QStringLiteral("ID_MOTIVO_ESTORNO")).asFloat() : 0;
  if (motivoParametro == 0) {
    avisoAtencao(QStringLiteral("ATENÇÃO: É necessário configurar nos parâmetros da produção o motivo do estorno!"));
    return;
  }
  // 3.
  iniciar();
  try {
    auto detalhe = criarDetalhe(true);
    detalhe->FormShow();
    detalhe->rbManual->setChecked(true);
    detalhe->cbEtiqueta->setChecked(true);
    // 4. The box selected in the station's box list (the newest when the operator did not move).
    // A box still being recorded is not one the plant has.
    const QString numero = tela_.caixaDaPlantaSelecionada();
    if (numero.isEmpty()) {
      avisoAtencao(QStringLiteral("ATENÇÃO: Não foi encontrada a última etiqueta para esta Estação de Trabalho ou esta O.P! "));
      finalizar();
      return;
    }
    // 5. The form's search applies the time limit.
    detalhe->Edit1->setText(numero);
    detalhe->v_OrigemEstorno = QStringLiteral("ULTIMA_ETIQUETA");
    detalhe->Pesquisar();
    if (detalhe->identificada()) {
      // 6.
      const CaixaEmitida c = lerCaixaEmitida(host::dataBase(), detalhe->numeroCaixa(), detalhe->idLoteEntrada());
      if (!c.encontrada) {
        caixa(QStringLiteral("Número de Etiqueta inexistente!"));
      } else if (c.possuiPreEtiqueta) {
        ui::prompter().standardMessage(
            QStringLiteral("Operação não permitida! Última etiqueta gerada através da Pré-Etiqueta. Utilize o botão \"Estorno\" !"),
            15, false);
      } else if (verificarOrigemSituacao(c)) {   // 7.
        // 8.
        PassosEstorno passos;
        passos.idLoteEntrada = c.idLoteEntrada;
        passos.idMotivoEstorno = motivoParametro;
        executarEstorno(host::dataBase(), passos);
        tela_.mostrarEtiquetaExpedida(QStringLiteral("Etiqueta\r\nEstornada"), true);
        // 9. The pallet refresh runs while the reversal is still in progress.
        if (tela_.pallets().modoPallet()) tela_.pallets().atualizaPallet();
        tela_.BuscaResumoProducao(host::UsuarioAtual(), tela_.ordemSelecionada());
        if (tela_.painelProcessoVisivel()) tela_.atualizarProdutos();
      }
    }
    (void)e;
  } catch (...) {
    finalizar();
    throw;
  }
  // 10.
  finalizar();
}

}  // namespace station
