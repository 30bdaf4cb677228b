#pragma once
// Box numbers. The counter is the sequence ZENTA_PCP.SQ_NUMERO_CAIXA; the company's box-number
// parameters (ZENTA_PCP.PARAMETRO_NUMERO_ETIQUETA, read with the company's SIF) give the mask and
// whether the number ends with the line's 3-digit factory code.
//
//   FORMATO_NUMERO_CAIXA  IMPRIME_EMPRESA  every label of a job
//   not empty             not 1            s with the mask
//   not empty             1                s with the mask + f
//   empty                 not 1            s with "000000000"
//   empty                 1                s with "000000000" + f
//
// (s the sequence value, f the factory code as a number with the mask "000"; a blank mask counts
// as empty; literal text of a mask is written where it stands.) The station's first number and the
// job's following ones are both built here with the same rule, so every box of a station has a
// number of the same length, which the reversal and second-copy readers cut the same way. A
// record whose number is "ISENTO" (any case) is exempt: the job never numbers its labels.
#include "labels/etiqueta.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class Database;
}

namespace labels {

inline const QString NumeroIsento = QStringLiteral("ISENTO");
inline const QString SequenciaNumeroCaixa = QStringLiteral("ZENTA_PCP.SQ_NUMERO_CAIXA");

struct ParametrosNumeroCaixa {
  QString formatoNumeroCaixa;   // FORMATO_NUMERO_CAIXA, may be empty
  bool imprimeEmpresa = false;  // IMPRIME_EMPRESA = 1
  QString sif;                  // SIF of the company
};

// The box-number parameters of a company (the parameter row joined with ZENTA_FIS.EMPRESA);
// nullopt when the company has none. Runs on `database` on the calling thread.
std::optional<ParametrosNumeroCaixa> LeParametrosNumeroCaixa(db::Database& database, const QVariant& codigoEmpresa);

// The factory code of a line as the number ends with it: the code as a number, mask "000" ("7"
// and "007" give "007"). Throws std::invalid_argument for a code that is not a number.
QString CodigoFabricaFormatado(const QString& codigoFabrica);

// The number for sequence value `sequencial` by the table above. Throws std::invalid_argument
// when the factory code is needed and is not a number.
QString MontaNumeroCaixa(qint64 sequencial, const ParametrosNumeroCaixa& parametros, const QString& codigoFabrica);

// The station's first number of a job: draws the sequence (ProximoSequencial) and builds the
// number. Errors pass to the caller.
QString GeraNumeroCaixaEstacao(const ParametrosNumeroCaixa& parametros, const QString& codigoFabrica);

// True when the record's number exempts the job from numbering.
bool NumeroIsentoDeNumeracao(const QString& numeroCaixa);

// The job's number of a label after the first (or of a label without number): rereads the line's
// CODIGO_FABRICA into etiqueta.codigoFabricaCodBar (a failure keeps the previous value), finds
// the line's company (BuscaValor), reads its parameters and builds the number. Any error gives an empty number. Runs on the job's thread, `database` being the job's.
QString GeraNumeroCaixa(TEtiqueta& etiqueta, db::Database& database);

}  // namespace labels
