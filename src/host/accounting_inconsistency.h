#pragma once
// "Inconsistências Contábeis": the list of accounting inconsistencies that an accounting error
// of the database left in the session, with its printed report.
#include "host/accounting_inconsistency_report.h"
#include "platform/ui/base_forms.h"

#include <memory>

class QLabel;
class QPrinter;
class QTableView;
class QToolButton;

namespace db {
class Query;
}

namespace ui {
class QueryTableModel;
}

namespace host {

class TF_ProcessarContabilizacaoInconsistencia : public ui::TF_Single_Form5 {
  Q_OBJECT
 public:
  // Reads the session company's name and the server date for the report headers.
  explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
  ~TF_ProcessarContabilizacaoInconsistencia() override;

  std::unique_ptr<db::Query> Q_Inconsistencia;
  QTableView* DBGrid1 = nullptr;
  QLabel* lblTotalEmpresa = nullptr;   // footer summary of the "Empresa" column: the row count
  QToolButton* B_Imprime = nullptr;
  QString sEmpresaContabil;
  QString sPeriodoContabil;

  // Closes and opens the list again.
  void reabreLista();
  // The report of the rows in the list, with the company and period headers.
  RelatorioInconsistencias relatorio() const;
  // "&Imprime": a print preview from which the operator prints or saves the report.
  void B_ImprimeClick();

  static QString sqlInconsistencia();

 private:
  ui::QueryTableModel* model_ = nullptr;
};

}  // namespace host
