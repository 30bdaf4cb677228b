#pragma once
// The station's side of the printer graphics upload: its graphics query for the current
// production order (Q_GRF) and what "&Carregar GRF" does with it.
//
//   labels::ConsultaGRF Q_GRF;
//   btnCarregarGRF->setVisible(Q_GRF.Abre(idTabelaPcp, codigoEmpresaDaLinha));   // after each product entry
//   ...
//   labels::CarregarGRF(Q_GRF, this);                                           // "&Carregar GRF"
#include <QVariant>
#include <functional>
#include <vector>

class QWidget;
class TF_ImpressaoEtiquetaInternaGRF;

namespace labels {

// The layouts of one item of the order.
struct LayoutsItemGRF {
  QVariant ID_LAYOUT_EXP;               // the item's layout, else the product material's
  QVariant ID_LAYOUT_EXP_SECUNDARIO;
  QVariant ID_LAYOUT_EXP_REPROCESSO;
  QVariant ID_LAYOUT_ETIQUETA_PALLET;
  QVariant LAYOUT_PALLET_HOMOGENEO;     // the company's default pallet layout
};

class ConsultaGRF {
 public:
  // (Re)opens the query for the order: IN-list key 88 is cleared and filled with the order; the
  // order's items are read with their layouts and, when there are any, the order's layouts that
  // have package links. Returns true when the items query returned rows: the "&Carregar GRF"
  // button is then shown (also when no layout has packages).
  bool Abre(const QVariant& idTabelaPcp, const QVariant& codigoEmpresa);
  void Fecha();

  bool ativa() const { return ativa_; }
  const std::vector<LayoutsItemGRF>& itens() const { return itens_; }
  // The order's layouts that have packages linked (ZENTA_VEN.LAYOUT_EXP_GRF).
  const std::vector<double>& layoutsComPacotes() const { return layoutsComPacotes_; }

  // IN-list key 99: cleared, then the five layout keys of every item (a null key as 0).
  void PreencheLayoutsUtilizados() const;

 private:
  bool ativa_ = false;
  std::vector<LayoutsItemGRF> itens_;
  std::vector<double> layoutsComPacotes_;
};

// "&Carregar GRF": fills IN-list key 99 from the query and shows the package dialog modally
// (`mostra` replaces exec(), for tests).
void CarregarGRF(const ConsultaGRF& consulta, QWidget* parent,
                 const std::function<void(TF_ImpressaoEtiquetaInternaGRF&)>& mostra = {});

}  // namespace labels
