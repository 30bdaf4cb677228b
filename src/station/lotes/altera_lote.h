#pragma once
// "Informe o Lote": the operator types (or picks with F3) a production lot of the company, the
// station's origin and operation, and of their own user. A valid lot is written straight into the
// station's lot state; an invalid one keeps the form open.
#include "platform/db/query.h"
#include "platform/ui/base_forms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace station {

class TF_ImpressaoEtiquetas;

class TF_ImpressaoEtiquetasAlteraLote : public ui::TFilter5 {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetasAlteraLote(TF_ImpressaoEtiquetas& tela, QWidget* parent = nullptr);

  QLineEdit* Edit1 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QLabel* Label16 = nullptr;
  QCheckBox* CheckBox1 = nullptr;   // "Alterar Definitivo"
  db::Query Q_ParametroLote;

  // 1 = OK, 2 = cancel.
  int botaoSaida = 1;

  // Validates the typed number (empty counts as "0"); a valid lot goes into the station's lot
  // state. False after the refusal was shown.
  bool validarLote();
  // F3 / the lookup button: the company's lots of the origin, operation and user.
  void SpeedButton3Click();

  void done(int resultado) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
