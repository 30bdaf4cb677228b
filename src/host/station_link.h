#pragma once
// What the station login needs of the station screen it opens, and how the station registers
// the screen. The login holds the station session; the screen reads it through
// F_ImpressaoEtiquetasLogin.
#include <QVariant>
#include <functional>
#include <memory>

class QDialog;

namespace host {

class TF_ImpressaoEtiquetasLogin;

class StationScreenLink {
 public:
  virtual ~StationScreenLink() = default;
  virtual QDialog* dialog() = 0;
  // Process rule on the open screen. Without production steps: process and products-by-process
  // panels hidden, "Saldo Produção" shown, width 1035 minus the products panel. With steps: both
  // panels shown, "Saldo Produção" hidden, `idProcesso` selected in the screen's process box,
  // width 1023.
  virtual void aplicarRegraProcesso(bool possuiEtapas, const QVariant& idProcesso) = 0;
  // The order-label panel shown only for lines that locate the order by bar code; top panel 195.
  virtual void mostrarPainelEtiquetaOrdem(bool mostrar) = 0;
};

// Creates the station screen with the login as its owner.
using StationFactory = std::function<std::unique_ptr<StationScreenLink>(TF_ImpressaoEtiquetasLogin& login)>;
void setStationFactory(StationFactory factory);
const StationFactory& stationFactory();

}  // namespace host
