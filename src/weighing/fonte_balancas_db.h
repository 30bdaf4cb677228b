#pragma once
// The station's scales read from the database: the picker list (qryBalanca), the device list
// (Q_ListaBalanca) and the peripheral record of an item, for the line's company and the
// workstation name; detected serial ports are stored through the scale-item package.
#include "weighing/fonte_balancas.h"

#include <QString>

namespace db {
class Database;
}

namespace weighing {

class FonteBalancasBanco final : public FonteBalancas {
 public:
  FonteBalancasBanco(db::Database& database, int codigoEmpresa, QString nomeEstacao);

  int codigoEmpresa() const { return codigoEmpresa_; }
  // The line's company changed (a line of another company was chosen).
  void setCodigoEmpresa(int codigoEmpresa) { codigoEmpresa_ = codigoEmpresa; }
  const QString& nomeEstacao() const { return nomeEstacao_; }

  std::vector<LinhaBalanca> balancas() override;
  std::vector<LinhaListaBalanca> listaBalancas() override;
  TParametrizacaoPeriferico carregarParametrizacao(qint64 idParametroBalancaItem) override;
  void setarPortaSerialBalanca(std::optional<qint64> idParametroBalancaItem, const QString& porta) override;

 private:
  db::Database& database_;
  int codigoEmpresa_;
  QString nomeEstacao_;
};

}  // namespace weighing
