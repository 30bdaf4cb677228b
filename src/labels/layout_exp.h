#pragma once
// The label layout record (ZENTA_VEN.LAYOUT_EXP) as the label job reads it before rendering.
#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class Database;
}

namespace labels {

struct TLayoutExp {
  double ID_LAYOUT_EXP = 0;
  QString DESCRICAO;
  QString PREFIXO;
  QString EXTENSAO;
  QString TIPO;
  QVariant ID_IDIOMA;
  QString SQL;            // data query with named parameters
  QVariant ATIVO;         // 0 = inactive (refused by the field-table renderer)
  int NOVO_LAYOUT = 0;    // null read as 0; 1 = template layout, anything else = field table

  bool inativo() const;
  bool modelo() const { return NOVO_LAYOUT == 1; }
};

// Reads the layout by key (parameter ID_LAYOUT, float) on `database` (the calling thread's
// connection). nullopt when there is no such layout.
std::optional<TLayoutExp> LeLayoutExp(db::Database& database, double idLayout);

// The layout key as messages show it ("12", "12.5").
QString textoChave(double idLayout);

}  // namespace labels
