#pragma once
// The printed list of accounting inconsistencies, "Relação Inconsistências Contabilização":
// a page header with the title, the company and the period on every page, the column titles,
// the rows with their description wrapped, the page number and the total at the end.
#include <QString>
#include <vector>

class QPrinter;

namespace host {

struct LinhaInconsistencia {
  QString empresa;
  QString data;
  QString chave;
  QString especie;
  QString documento;
  QString descricao;
};

class RelatorioInconsistencias {
 public:
  static QString titulo() { return QStringLiteral("Relação Inconsistências Contabilização"); }

  QString empresa;   // company name
  QString periodo;   // "dd/mm/yyyy a dd/mm/yyyy"
  std::vector<LinhaInconsistencia> linhas;

  // Prints on a printer that is set up (page size, orientation, output); returns the page count.
  int imprime(QPrinter& printer) const;
  // Prints into a PDF file (A4 landscape) through Qt's printing; returns the page count.
  int salvaPdf(const QString& path) const;
};

}  // namespace host
