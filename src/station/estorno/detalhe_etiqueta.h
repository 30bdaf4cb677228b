#pragma once
// TF_ImpressaoEtiquetasDetalhe, "Informe o Número da Etiqueta....": identifies an issued box from
// a reader or typed input (box number, product, pre-label) and shows its details. The reversal
// calls it with origemChamada "ESTORNO_PRODUCAO" (reversal reason row); the second copy with the
// default "NORMAL" (second-copy reason row). Created for one operation and released after it.
#include "platform/db/query.h"
#include "platform/ui/base_forms.h"
#include "weighing/parametrizacao_periferico.h"

#include <QString>
#include <QVariant>
#include <functional>

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace serial {
class ComPort;
class ComDataPacket;
}  // namespace serial
namespace ui {
class SoundPlayer;
}

namespace station {

class Lampada;

class TF_ImpressaoEtiquetasDetalhe : public ui::TF_Global_Form5 {
  Q_OBJECT
 public:
  TF_ImpressaoEtiquetasDetalhe(const weighing::TParametrizacaoPeriferico& periferico, QWidget* parent = nullptr);
  ~TF_ImpressaoEtiquetasDetalhe() override;

  // ---- Fields set by the caller before the form starts ----
  QString origemChamada = QStringLiteral("NORMAL");     // "ESTORNO_PRODUCAO" for reversals
  QString v_OrigemEstorno = QStringLiteral("ESTORNO");  // "ULTIMA_ETIQUETA": the time limit applies
  int empresaLinha = 0;
  bool cancelou = false;
  QString DadosEntrada;                                 // last reader text
  weighing::TParametrizacaoPeriferico parametroPeriferico;
  // FORMA_LEITURA of the user's reversal rights: "L" reader only, "M" typed only, other both.
  QString formaLeitura;
  bool vUtilizaPrePesagem = false;
  bool esteiraAutomatizada = false;
  double limiteTempoEstorno = 5;                        // seconds
  // Called with the box's language after a box is identified (the station's default language).
  std::function<void(const QVariant&)> aoIdentificarIdioma;

  // ---- Controls ----
  QRadioButton* rbLeitor = nullptr;
  QRadioButton* rbManual = nullptr;
  QCheckBox* cbEtiqueta = nullptr;
  QCheckBox* cbProduto = nullptr;
  QCheckBox* cbPreEtiqueta = nullptr;
  QLineEdit* Edit1 = nullptr;            // box number
  QToolButton* btnPesquisarEtiqueta = nullptr;
  QLineEdit* Edit2 = nullptr;            // product code
  QToolButton* btnPesquisarProduto = nullptr;
  QLineEdit* Edit4 = nullptr;            // pre-label number
  QToolButton* btnPesquisarPreEtiqueta = nullptr;
  QGroupBox* gbDetalhes = nullptr;       // "Detalhes da Etiqueta"
  QLabel* lblProduto = nullptr;
  QLabel* lblLote = nullptr;
  QLabel* lblDataProducao = nullptr;
  QLabel* lblQuantidade = nullptr;
  QLabel* lblNumeroSerie = nullptr;
  QLabel* lblPesoBruto = nullptr;
  QLabel* lblTara = nullptr;
  QLabel* lblPesoLiquido = nullptr;
  QLabel* lblUsuario = nullptr;
  QLabel* lblPreEtiqueta = nullptr;
  QWidget* pnlMotivoEstorno = nullptr;   // "Motivo Estorno"
  QLineEdit* edtMotivoEstorno = nullptr;
  QLabel* lblMotivoEstorno = nullptr;
  QWidget* pnlMotivoSegundaVia = nullptr;   // "Motivo"
  QLineEdit* edtMotivoSegundaVia = nullptr;
  QLabel* lblMotivoSegundaVia = nullptr;
  Lampada* LedLeitor = nullptr;
  QPushButton* btnConfigurar = nullptr;  // "<F8> Configurar"
  QPushButton* btnOK = nullptr;          // "<F5> &OK"
  QPushButton* btnCancel = nullptr;      // "<F4> &Cancel"

  serial::ComPort* ComPortLeitor = nullptr;
  serial::ComDataPacket* ComDataPacketLeitor = nullptr;
  ui::SoundPlayer* PlayerOk = nullptr;

  db::Query Q_Etiqueta;

  // Start of the form: reader settings, rows shown by the call origin, reader port, entry
  // options. Run by showing the form; callers that do not show it run it themselves.
  void FormShow();
  // Manual search of the box or pre-label field (leaving the field, the search buttons, F9).
  // Aborts with a silent stop after a refusal that ends the operation (the time limit).
  void Pesquisar();
  void PesquisarProduto();
  // A reader packet (serial port, or typed text with a keyboard reader).
  void DataPacketLeitor(const QString& texto);
  // "<F5> &OK": the checks of the call origin; true when the form closed with OK.
  bool Confirmar();

  bool identificada() const { return identificada_; }
  // The box the form looked up and showed (its number and entry), whatever the fields hold now;
  // empty while no box is identified. A field changed after the lookup clears the
  // identification: the new text must be looked up before OK confirms.
  QString numeroCaixa() const;
  QVariant idLoteEntrada() const;
  // The reason typed for the call origin (null when empty).
  QVariant motivo() const;
  QString descricaoMotivo() const;

  static QStringList sqlEtiqueta();

  // "<F4> &Cancel": the form closes without a box; leaving the fields no longer searches.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool abrirEtiqueta(const QString& numero, bool preEtiqueta);
  bool mostrarEtiqueta(bool preEtiqueta);   // false when the box cannot be used (OK disabled)
  void limparDetalhes();
  void campoAlterado(QLineEdit* campo);
  void aplicarOpcoes();
  void abrirLeitor();
  void pesquisarMotivo();
  void atualizarDescricaoMotivo();
  QString cortarNumeroCaixa(const QString& texto, bool* temLayout);

  QFormLayout* formDetalhes_ = nullptr;
  bool identificada_ = false;
  bool preEtiquetaUsada_ = false;
  bool iniciado_ = false;
  QString ultimaPesquisa_;
  QVariant idLoteEntrada_;
  QString numeroCaixaIdentificada_;
  QString textoIdentificado_;   // the search field's text when the box was identified
};

}  // namespace station
