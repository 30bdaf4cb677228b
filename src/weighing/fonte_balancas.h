#pragma once
// Where the scale-connection component gets the station's scales from. The station implements
// it on the database (the station's scale lists and the peripheral loader for the line's
// company and the workstation name); tests implement it with fixed rows.
#include "weighing/deteccao_porta.h"
#include "weighing/parametrizacao_periferico.h"

#include <QString>
#include <vector>

namespace weighing {

// A row of the scale picker list (qryBalanca), default scale first.
struct LinhaBalanca {
  QString descricaoBalanca;
  qint64 idBalanca = 0;
  qint64 idParametroBalancaItem = 0;
  QString porta;
  qint64 idParametroBalanca = 0;
  int indice = 0;   // position of the item's address among the station's distinct addresses
  int padrao = 0;
  int codigoEmpresa = 0;
  QString nomeModeloBalanca;
};

// A row of the device list (Q_ListaBalanca): one per distinct configured port.
struct LinhaListaBalanca {
  QString porta;
  qint64 idParametroBalancaItem = 0;   // the smallest item id of that port
  int indice = 0;
};

class FonteBalancas : public RegistroPortaSerial {
 public:
  virtual std::vector<LinhaBalanca> balancas() = 0;
  virtual std::vector<LinhaListaBalanca> listaBalancas() = 0;
  // The record of one scale item of the station (0 = the station's default item).
  virtual TParametrizacaoPeriferico carregarParametrizacao(qint64 idParametroBalancaItem) = 0;
};

}  // namespace weighing
