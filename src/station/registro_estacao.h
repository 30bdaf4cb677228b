#pragma once
// Installs the station screen as the screen the login opens.
#include "station/iniciador_etiqueta.h"

#include <functional>
#include <memory>

namespace station {

// How the screen starts its label jobs; one starter per screen.
using FabricaIniciador = std::function<std::unique_ptr<IniciadorEtiqueta>()>;

// Registers the factory of the station screen with the login (host::setStationFactory); the
// screen's labels go to the label worker (IniciadorJob) unless another starter is given.
void registraTelaEstacao(FabricaIniciador iniciador = {});

}  // namespace station
