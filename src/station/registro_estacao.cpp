#include "station/registro_estacao.h"

#include "host/login_form.h"
#include "host/station_link.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/iniciador_job.h"
#include "station/sessao_login.h"

namespace station {

void registraTelaEstacao(FabricaIniciador iniciador) {
  if (!iniciador) iniciador = [] { return std::make_unique<IniciadorJob>(); };
  host::setStationFactory([iniciador](host::TF_ImpressaoEtiquetasLogin& login) -> std::unique_ptr<host::StationScreenLink> {
    return std::make_unique<LinkEstacao>(std::make_unique<SessaoLogin>(login), iniciador(), &login);
  });
}

}  // namespace station
