#pragma once
// Template layouts: a layout of ZENTA_VEN.LAYOUT_EXP with NOVO_LAYOUT = 1 holds a data query and
// one printer template per resolution (LAYOUT_ETIQUETA 203 dpi, LAYOUT_ETIQUETA_300DPI,
// LAYOUT_ETIQUETA_600DPI). For each row of the data query the template's placeholders are
// replaced by the row's values and the text is sent to the printer.
//
//   auto lista = labels::MontaParametrosModelo(etiqueta, layout.SQL);
//   lista.ImprimeModelo(etiqueta.portaImpressora, etiqueta.sqlFixaImpressao, layout.ID_LAYOUT_EXP);
//     -> true when every row was sent; throws ErroModelo (message() is the operator text)
//
// Placeholders: "<<COLUNA>>" is replaced by the column's value as text, "<<UNICODE COLUNA>>" by
// the value read as hexadecimal UTF-16 text (HexParaTexto). A placeholder is looked for with the
// column's name exactly as the query returns it; once found, every occurrence in any letter case
// is replaced. Columns are handled in their order, so a value that contains the placeholder of a
// later column is replaced again.
//
// Statements run on the library's database component (host::dataBase()) on the calling thread's
// connection, so the renderer may run on a label job's thread.
#include "labels/parametros_etiqueta.h"
#include "platform/db/connection.h"
#include "platform/print/transport.h"

#include <QString>
#include <stdexcept>

namespace labels {

class ErroModelo : public std::runtime_error {
 public:
  // Layout: layout missing or incomplete. Parametro: a parameter of the data query the label
  // does not provide, or a value that does not fit its type. Banco: a database error.
  // Transporte: the printer could not be reached (the label was not printed).
  enum class Tipo { Layout, Parametro, Banco, Transporte };
  ErroModelo(Tipo tipo, const QString& message, print::Delivery entrega = print::Delivery::NotSent)
      : std::runtime_error(message.toStdString()), tipo_(tipo), entrega_(entrega) {}
  Tipo tipo() const { return tipo_; }
  QString message() const { return QString::fromUtf8(what()); }
  // Transporte: whether the text did not arrive (NotSent), may have arrived (Unknown) or arrived
  // at a printer that reported a fault (PrinterFault).
  print::Delivery entrega() const { return entrega_; }

 private:
  Tipo tipo_;
  print::Delivery entrega_;
};

// The renderer behind TParametrosEtiquetaList::ImprimeModelo. A blank `sqlSubstituto` keeps the
// layout's own data query. `resolucao` "1" 203 dpi, "2" 300 dpi,
// "3" 600 dpi; empty: the station's RESOLUCAO_IMPRESSORA_ZEBRA ("1" without a row). Any other
// resolution gives an empty template: nothing is sent and the result is still true.
bool ImprimeModelo(const TParametrosEtiquetaList& parametros, const QString& porta, const QString& sqlSubstituto,
                   double idLayout, const QString& resolucao = {});

// Steps 1 to 7 of ImprimeModelo without sending anything and without stamping the layout's use:
// the template of the resolution and the rows of the data query, read as ImprimeModelo reads
// them (the same statements with the same parameters). The text of row i is
// SubstituiMarcadores(modelo, dados, i). Throws ErroModelo as ImprimeModelo does.
struct ModeloPreparado {
  QString modelo;     // empty for a resolution other than "1", "2" or "3"
  db::Rows dados;
};
ModeloPreparado PreparaModelo(const TParametrosEtiquetaList& parametros, const QString& sqlSubstituto, double idLayout,
                              const QString& resolucao = {});

// The station's print resolution (RESOLUCAO_IMPRESSORA_ZEBRA of the session company and the
// workstation), "1" when the workstation has no row.
QString ResolucaoEstacao();

// The template's placeholders replaced with the values of row `linha`.
QString SubstituiMarcadores(const QString& modelo, const db::Rows& dados, size_t linha);

}  // namespace labels
