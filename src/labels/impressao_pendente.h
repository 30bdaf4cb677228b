#pragma once
// Boxes whose label is not known to be on the box (table SAIDA_PRODUCAO.IMPRESSAO_PENDENTE, owned
// by the station). The label job writes a row in the transaction of the production entry, deletes
// it once the label reached the printer, and changes its situation when the label was undone, could
// not be confirmed or the printer reported a fault. A station that stopped between recording a box
// and sending its label leaves the row behind; the station lists these rows to the operator of the
// workstation, who checks each box and reprints its label, reverses it or confirms it.
//
//   RegistraImpressaoPendente   inside the entry's transaction (GravaLoteEntrada)
//   LimpaImpressaoPendente      the label reached the printer (also a reprint of an existing box)
//   MarcaEnvioImpressaoPendente the label is being handed to the printer (INCERTA until known)
//   MarcaImpressaoPendente      undone / not confirmed / printer fault / not sent after all
//   ListaImpressoesPendentes    what the station shows: rows of the workstation that need the
//                               operator, without the boxes a running label job is handling
//   ConfereImpressaoPendente    the operator saw the label on the box
//   RegistraDuvida / ResolveDuvidas
//                               a box whose entry's commit had no answer: listed "em dúvida" once
//                               the server says the commit landed
//
// Every operation runs its statements on `database` on the calling thread and throws on failure.
#include "labels/etiqueta.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

namespace db {
class Database;
}

namespace labels {

enum class SituacaoPendente {
  Pendente,        // recorded, the label was not (yet) confirmed sent
  Incerta,         // sent, but the printer did not confirm it: it may or may not be on the box
  Impressora,      // the printer reported a fault after the label (paper out, head open, paused)
  Desfeita,        // the label was undone with a reason (the entry is gone)
  Estornada,       // the operator reversed the box from the list
  Conferida,       // the operator checked the box and saw its label
  Duvida,          // "em dúvida": the station could not learn in time whether the box was
                   // recorded (its commit had no answer); recorded after all, it waits for the
                   // operator to check it (it may have been weighed again meanwhile)
};
QString textoSituacao(SituacaoPendente s);

struct ImpressaoPendente {
  QVariant idLoteEntrada;
  QString nomeTerminal;
  QString numeroCaixa;
  QDateTime dataRegistro;
  QString situacao;                 // PENDENTE, INCERTA, IMPRESSORA, DUVIDA
  QString motivo;
  QString processoEstacao;
  // From the entry.
  QString codigoProduto;
  double peso = 0;
  bool estornoAguardandoAprovacao = false;   // a reversal of the box waits for its approval
};

// The entry of the label (idLoteEntradaGerado of a new label, else idLoteEntrada of an existing box).
QVariant entradaDaEtiqueta(const TEtiqueta& etiqueta);

// Inserts the PENDENTE row of etiqueta.idLoteEntradaGerado. Call it inside the transaction that
// records the entry, so that both or neither exist.
void RegistraImpressaoPendente(const TEtiqueta& etiqueta, db::Database& database);

// The label reached the printer: the open row (PENDENTE, INCERTA, IMPRESSORA) of the label's entry
// is deleted; a record without an entry key (a reprint) finds it by the box number. Returns the
// rows deleted.
int LimpaImpressaoPendente(const TEtiqueta& etiqueta, db::Database& database);

// The label is about to be handed to the printer: the entry's PENDENTE row becomes INCERTA (sent,
// not confirmed), so that a station that stops while the printer takes or confirms the label
// leaves the box listed as one to look at before reprinting. Returns the rows changed.
int MarcaEnvioImpressaoPendente(const TEtiqueta& etiqueta, db::Database& database);

// The situation of the row of the label's entry (empty when it has none).
QString SituacaoImpressaoPendente(const TEtiqueta& etiqueta, db::Database& database);

// Sets the situation and reason of the row of the label's entry. For INCERTA and IMPRESSORA a row
// is inserted when there is none (a reprint of an existing box that could not be confirmed).
void MarcaImpressaoPendente(const TEtiqueta& etiqueta, db::Database& database, SituacaoPendente situacao,
                            const QString& motivo);

// Rows of the workstation in PENDENTE, INCERTA or IMPRESSORA whose entry exists and is not
// reversed (a reversal waiting for its approval, ESTORNO 2, keeps the box listed until it is
// decided), oldest first, leaving out the boxes a label job of this process is handling and those
// recorded by another station process that is still running on this computer.
std::vector<ImpressaoPendente> ListaImpressoesPendentes(db::Database& database, const QString& nomeTerminal);

// The operator checked the box and saw its label: CONFERIDA with the user and the time.
void ConfereImpressaoPendente(db::Database& database, const QVariant& idLoteEntrada, const QString& usuario);

// The operator reversed the box from the list.
void EstornaImpressaoPendente(db::Database& database, const QVariant& idLoteEntrada, const QString& usuario);

// ---- Boxes whose recording is in doubt.

// The operator's text for a box whose commit had no answer and whose fate the server could not
// tell in time.
QString MensagemGravacaoEmDuvida(const QString& numeroCaixa);
// The reason written on the row of such a box once the server says it was recorded.
QString MotivoGravacaoEmDuvida();

// Remembers (for this process) that the commit of the label's entry, transaction
// `transactionId`, had no answer.
void RegistraDuvida(const TEtiqueta& etiqueta, const QString& transactionId);
// Asks the server about each box remembered: recorded → its row becomes DUVIDA with
// MotivoGravacaoEmDuvida (and the box is forgotten); not recorded → forgotten (nothing exists);
// not known yet (server away, still committing) → kept for the next call. Never throws. Returns
// the boxes still in doubt.
int ResolveDuvidas(db::Database& database);

// ---- The boxes being handled by this process's label jobs.

// This process, as written in PROCESSO_ESTACAO: "host/pid/start".
QString processoEstacaoAtual();
// Whether the process named by `processo` is running on this computer (false for another
// computer or a name that is not one of ours).
bool processoEstacaoAtivo(const QString& processo);

// Marks a box (by its number, known before its entry is recorded) as handled by a running label
// job of this process while the object lives.
class EntradaEmImpressao {
 public:
  EntradaEmImpressao() = default;
  explicit EntradaEmImpressao(const QString& numeroCaixa);
  ~EntradaEmImpressao();
  EntradaEmImpressao(EntradaEmImpressao&& o) noexcept;
  EntradaEmImpressao& operator=(EntradaEmImpressao&& o) noexcept;
  EntradaEmImpressao(const EntradaEmImpressao&) = delete;
  EntradaEmImpressao& operator=(const EntradaEmImpressao&) = delete;
  static bool emImpressao(const QString& numeroCaixa);

 private:
  QString caixa_;
};

}  // namespace labels
