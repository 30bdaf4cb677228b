#pragma once
// The label values a layout's data query may ask for, as a typed parameter list.
//
// Both layout kinds fill the parameters of their data query from the label record: the
// field-table renderer (layout_fixed.h) binds them directly, the template renderer
// (layout_template.h) receives them as a TParametrosEtiquetaList built by the label job.
#include "labels/etiqueta.h"
#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

namespace db {
class Param;
}

namespace labels {

// One parameter: its name, its value and the database parameter type (float, text, integer or
// date-time).
struct TParametrosEtiqueta {
  QString nome;
  QVariant valor;
  db::FieldType tipoDados = db::FieldType::Unknown;
};

// A list of parameters that owns its entries.
class TParametrosEtiquetaList {
 public:
  TParametrosEtiquetaList() = default;
  TParametrosEtiquetaList(TParametrosEtiquetaList&&) noexcept = default;
  TParametrosEtiquetaList& operator=(TParametrosEtiquetaList&&) noexcept = default;
  TParametrosEtiquetaList(const TParametrosEtiquetaList&) = delete;
  TParametrosEtiquetaList& operator=(const TParametrosEtiquetaList&) = delete;

  // Appends an entry (taking it over) and returns it.
  TParametrosEtiqueta* Add(std::unique_ptr<TParametrosEtiqueta> entrada);
  TParametrosEtiqueta* Add(const QString& nome, const QVariant& valor, db::FieldType tipoDados);
  // The entry at `indice`; throws std::out_of_range.
  TParametrosEtiqueta* Get(int indice) const;
  // The first entry whose name equals `nome` ignoring case, or nullptr.
  TParametrosEtiqueta* GetParam(const QString& nome) const;
  int Count() const { return static_cast<int>(entradas_.size()); }

  // Renders the template layout `idLayout` and sends one text per data row to `porta`
  // (see layout_template.h). Throws ErroModelo.
  bool ImprimeModelo(const QString& porta, const QString& sqlSubstituto, double idLayout,
                     const QString& resolucao = {}) const;

 private:
  std::vector<std::unique_ptr<TParametrosEtiqueta>> entradas_;
};

// Which table of label values: the one of field-table layouts or the one of template layouts.
// They differ in a few names (RASTREABILIDADE, ID_TABELA_PCP, ID_ITEM_TABELA_PCP exist only for
// templates), in DATA_VALIDADE (a date for field tables, a date-time for templates) and in the
// company of a line without one (field tables fall back to the record's company).
enum class TabelaParametros { LayoutCampos, LayoutModelo };

// The parameters of the table that occur among `nomesDoSql` (compared ignoring case), in the
// table's order, with their types and the label's values. Values that need the database
// (MAQUINA, CODIGO_EMPRESA, EMPRESA, EMPRESA_CONECTADA) are read only when asked for, with the
// session services on the calling thread.
TParametrosEtiquetaList MontaParametrosEtiqueta(const TEtiqueta& etiqueta, const QStringList& nomesDoSql,
                                                TabelaParametros tabela);

// The list the label job hands to ImprimeModelo: the template table against the parameters the
// layout's own SQL declares.
TParametrosEtiquetaList MontaParametrosModelo(const TEtiqueta& etiqueta, const QString& sqlDoLayout);

// The parameter type number shown in messages (the numbering of the client's field types:
// 1 text, 3 integer, 6 float, 11 date-time, 0 unknown).
int numeroTipoDados(db::FieldType tipo);

// Gives `param` the entry's type and value. Throws ErroParametro when the value does not convert
// to the type (text that is not a number for a float, a value that is not a date for a date-time).
class ErroParametro : public std::runtime_error {
 public:
  explicit ErroParametro(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};
void AtribuiParametro(db::Param& param, const TParametrosEtiqueta& entrada);

// A value as the client shows it in messages: numbers in their shortest form, dates as
// "dd/mm/yyyy" (with "hh:mm:ss" when not midnight), null as empty text.
QString textoValor(const QVariant& valor);

}  // namespace labels
