#pragma once
// Readings at the station: pre-labels, order labels, the internal labels of a box (conference)
// and the barcode readers (serial reader and keyboard reader with its 200 ms timer), plus the
// piece-traceability panel of the order item.
#include "labels/etiqueta.h"
#include "platform/db/query.h"

#include <QString>
#include <functional>
#include <vector>

class QDialog;
class QToolButton;

namespace station {

class TF_ImpressaoEtiquetas;
class LeitorCodigoBarras;
class TF_LeituraPreEtiqueta;
class PainelRastreabilidade;

class LeiturasEtiqueta {
 public:
  // Builds the "Ler Pré-Etiqueta" tool-bar button (a child of the screen) and the piece-
  // traceability panel; the screen places them (and owns the panel from then on).
  explicit LeiturasEtiqueta(TF_ImpressaoEtiquetas& tela);
  ~LeiturasEtiqueta();

  // "<F9> Ler Pré-Etiqueta" (disabled until weighing is active).
  QToolButton* btnLerPreEtiqueta = nullptr;
  PainelRastreabilidade& painelRastreabilidade() { return *rastreabilidade_; }

  // Wiring with the screen's controls (once they exist).
  void conectar();

  void btnLerPreEtiquetaClick();   // F9
  // The pre-label button follows weighing: enabled while weighing is active (when it is shown).
  void regraBotaoPreEtiqueta(bool pesagemAtiva);
  // F3 outside the slaughter-lot panel: true when the internal-label reading took over.
  bool leituraEtiquetasInternasF3();
  void iniciarLeituraEtiquetasInternas();
  // The internal labels read for a box are forgotten (box issued or product changed).
  void esquecerEtiquetasInternas();
  // The conference of the internal labels; true when the product requires them.
  bool ConfereEtiquetasInternas();
  // The internal labels confirmed for the next box, as the label record carries them.
  std::vector<labels::TEtiquetaInterna> etiquetasDaCaixa() const;

  // Order label (leaving the order-label field).
  void edtEtiquetaExit();

  // Serial reader of the screen: opened with the screen and at production start, closed with it.
  void abrirLeitor();
  void fecharLeitor();
  LeitorCodigoBarras& leitor() { return *leitor_; }
  void DataPacketLeitorPacket(const QString& pacote);
  void ProcessarLeituraLeitor();
  void LocalizarProdutoGTIN(const QString& codigo);
  // Keyboard reader: Enter in the product box (before the box's own Enter), and the timer.
  void Edit2KeyDownEnter();
  void TimerLeitorUSBTimer();
  // A change of the product text starts the keyboard reader's timer in barcode mode.
  void Edit2Alterado();

  // Piece traceability of the order item: the panel gbRastreabilidadePc and its query.
  db::Query Q_Rastreabilidade;
  void AbreRastreabilidadePecas(const QString& codigoProduto, double idItem);
  void mostrarRastreabilidade();
  // Shows or hides the traceability panel (the order item's piece control).
  void mostrarPainelRastreabilidade(bool mostrar);

  // How the forms of the readings are shown (modal by default); tests drive them here.
  std::function<int(QDialog&)> mostrarFormulario;
  // The pre-label form while it is open (a serial reading goes to it).
  TF_LeituraPreEtiqueta* preEtiquetaAberta() const { return preEtiqueta_; }

 private:
  int mostrar(QDialog& dialogo);
  void recusarOrdem();
  // The product of an order label among the rows of Q_BuscaOP: with a process at login, the row
  // of that process, else, when the row's process is grouped with it on the line, the product the
  // login's process makes of the read piece's material; empty when none.
  QString produtoEtiquetaOrdem(const db::Rows& linhas, double processo, double programa, const QString& produtoLido);

  TF_ImpressaoEtiquetas& tela_;
  PainelRastreabilidade* rastreabilidade_;   // placed on the screen, which owns it
  LeitorCodigoBarras* leitor_ = nullptr;
  TF_LeituraPreEtiqueta* preEtiqueta_ = nullptr;
  QString DadosEntrada;
  QString produtoAntesDaLeitura_;   // the product box's text when the last serial packet arrived
  bool conferindo_ = false;
};

}  // namespace station
