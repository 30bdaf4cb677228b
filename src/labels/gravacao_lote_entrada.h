#pragma once
// Recording the production entry of a label and its companion rows, on the label job's thread.
// Each operation runs its statements on `database` (the job's) on the calling thread and throws
// on failure; the job decides what a failure means (message, undo reason, end of the job).
//
//   GravaLoteEntrada     the entry (ZENTA_PCP.LOTE_ENTRADA), the link of the internal labels read
//                        for the box, the automatic-production row of a pre-label and, for a
//                        label to print, its print-pending row (impressao_pendente.h), in one
//                        transaction: either all of it is recorded (and durable) or nothing is.
//   GravaPecasLoteAbate  the slaughter-lot pieces of the box (first label of a job only).
//   OcupaPrateleira      a shelf slot for the box, chosen and taken in one atomic statement.
//   DesfazEtiqueta       the undo of a label: frees its slot, deletes its entry as a print
//                        cancellation with the reason, commits.
#include "labels/etiqueta.h"

#include <QString>
#include <QVariantList>
#include <stdexcept>

namespace db {
class Database;
}

namespace labels {

inline const QString SequenciaLoteEntrada = QStringLiteral("zenta_pcp.sq_lote_entrada");
inline const QString SequenciaLoteEntradaLoteAbate = QStringLiteral("ZENTA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE");
inline const QString MensagemProducaoAutomatica = QStringLiteral("Gerado Lote Entrada (Saída de Produção)");

// Texts of a reading that another box already took.
inline const QString MensagemPreEtiquetaUsada = QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)");
inline const QString MensagemEtiquetaInternaNaoEncontrada = QStringLiteral("Etiqueta Interna não encontrada!");
inline QString MensagemEtiquetaInternaEmCaixa(const QString& caixa) {
  return QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( ") + caixa + QStringLiteral(")!");
}

// A pre-label or an internal label of the box is already on another box.
class ErroLeituraUsada : public std::runtime_error {
 public:
  explicit ErroLeituraUsada(const QString& texto) : std::runtime_error(texto.toStdString()) {}
};

// Draws the entry key into etiqueta.idLoteEntradaGerado (ProximoSequencial, outside any
// transaction) and records, in one transaction, the entry, the link of every internal label of
// etiqueta.etiquetasInternasCaixa and, for geraProducaoAutomatica, the automatic-production row
// (its key drawn beforehand). An internal label is linked only while it is free and the
// automatic-production row is written only while no box holds the pre-label; otherwise
// ErroLeituraUsada (with the operator's text) ends the transaction. On any error the transaction
// is rolled back and the error passes on; idLoteEntradaGerado keeps the key drawn.
void GravaLoteEntrada(TEtiqueta& etiqueta, db::Database& database);

// The operator's text for an internal label that could not be linked: the box holding it, or
// "not found".
QString MotivoEtiquetaInternaUsada(db::Database& database, const TEtiquetaInterna& interna);

// The string_plc of the automatic-production row: reading "%" pieces (mask "00") "%" grams "g".
QString StringPlc(const TEtiqueta& etiqueta);

// Adds the pieces of every slaughter lot of etiqueta.listaLoteAbate to the entry
// idLoteEntradaGerado, one block per lot (update, else insert with a key drawn for every lot).
// The list is released and cleared in every case, so only one label of a job writes pieces.
void GravaPecasLoteAbate(TEtiqueta& etiqueta, db::Database& database);

// Assigns the box (found by its number) to a shelf slot of the kind etiqueta.tipoPrateleira
// ("P" shelves of the product, "A" loose shelves; any other kind assigns nothing) and commits.
// Returns the slot taken, or a null QVariant when none qualified.
QVariant OcupaPrateleira(const TEtiqueta& etiqueta, db::Database& database);

// The data steps of undoing the current label with `motivo`: the slot holding
// idLoteEntradaGerado is freed (atualizaPrateleira), the entry is deleted inside a block that
// sets zenta_pcp.pkg_lote_entrada.v_cancelando_impressao to 1 and v_motivo_nao_impressao to the
// reason and resets the flag to 0 afterwards, also on error (geraLoteEntrada), its print-pending
// row is marked DESFEITA with the reason, and a commit block runs when either step ran. Errors
// pass on.
void DesfazEtiqueta(const TEtiqueta& etiqueta, db::Database& database, const QString& motivo);

// Second copies: segunda_via of the entries of the box number set to `marca`.
void MarcaSegundaVia(const TEtiqueta& etiqueta, db::Database& database, int marca);
// One row of ZENTA_PCP.SEGUNDA_VIA for the record's entry, reason and workstation.
void GravaSegundaVia(const TEtiqueta& etiqueta, db::Database& database);

// A copy of an existing box (second copy or reprint) is recorded in one transaction: the box's
// live entries (neither reversed nor shipped) are flagged segunda_via = 1 and the SEGUNDA_VIA
// row is written. A box that has no live entry any more (reversed or shipped by another station
// meanwhile) records nothing; the result is then the operator's text of the refusal. An empty
// result means the copy is recorded and may print. Errors pass on (nothing recorded).
QString RegistraCopiaCaixa(const TEtiqueta& etiqueta, db::Database& database);
// The refusal of a copy of a box that was reversed or shipped, by the box's entries (empty when
// the box is neither).
QString RecusaCopiaCaixa(db::Database& database, const QString& numeroCaixa);

// The slaughter record of the label's badge (first 4 characters), slaughter date and company is
// flagged as printed (a second copy flags the copy on records already printed, else printed).
void MarcaRegistroAbate(const TEtiqueta& etiqueta, db::Database& database);

}  // namespace labels
