#pragma once
// The label job's check of each label before it is recorded and printed: the production order,
// the lot, the order item, the product, the dates and the raw material that entered production.
//
//   bool valida = labels::ValidaEtiqueta(etiqueta, database, mostraMensagem);
//
// Checks run in a fixed order, each only while the label is still valid (except the return
// balance of raw-material return labels), so normally at most one message is shown. Every
// message goes to `mostraMensagem` with its font size and the error sound. Errors of the
// database are handled per check: silent rejection (piece traceability), the error's own text
// (order item state), ignored (programmed quantity, production-date horizon, yield, return
// balance), counted as "not found" (order, lot, language), or passed on to the caller
// (BuscaRastreioOrigem), which ends the job.
#include "labels/etiqueta.h"
#include "labels/job_delegate.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace labels {

// Received, produced and remaining weight of a tracked received item.
struct TRastreioOrigem {
  double idOrdemRecebimento = 0;   // receiving order
  QDateTime dataRecebimento;       // receiving date
  double idRastreioOrigem = 0;     // tracked received item
  double pesoRecepcionado = 0;     // kg received
  double pesoProduzido = 0;        // kg produced from it
  double saldoProduzir = 0;        // kg still to produce
  QString unidadeMedida;           // unit of measure of the received product
};

// The balance of etiqueta.idRastreioOrigem, always on the station's database (Data_Base).
// Without a row every number is 0 and the unit empty. Database errors pass to the caller.
TRastreioOrigem BuscaRastreioOrigem(const TEtiqueta& etiqueta);

// Validates the current label of a job; false when it is rejected. The statements run on
// `database` (the job's) on the calling thread, the session services on Data_Base. Throws only
// for the errors of BuscaRastreioOrigem. A check whose statement fails (piece traceability,
// production-date horizon, yield) rejects the label and hands the database's error to
// `mostraErro` (without one: the error form on the calling thread).
bool ValidaEtiqueta(const TEtiqueta& etiqueta, db::Database& database, const MostraMensagemFn& mostraMensagem,
                    const MostraErroFn& mostraErro = {});

// The texts of the checks that the station and tests may need.
QString MensagemRastreabilidade(qint64 quantidadeInformada, const QVariant& restante);
// The statement of the order item's remaining pieces (parameters CODIGO_PRODUTO text and
// ID_ITEM_TABELA_PCP float; one row with QUANTIDADE_PC_RESTANTE); the station shows it too.
const QStringList& SqlRastreabilidadePecas();
QString MensagemLimitesPeso(long double pesoMinimo, long double pesoMaximo);

}  // namespace labels
