#pragma once
// Waiting for a plant file that another connection holds. Every connection of the plant waits
// up to the plant's busy timeout (PlantFile::BusyTimeoutMs) and then fails with the busy error,
// as before; while it waits, the observers hear how long it has waited, so that a screen can say
// that the database is busy instead of looking frozen.
#include <chrono>
#include <functional>

struct sqlite3;

namespace db {

// Called on the waiting thread, about every quarter of a second after the first, while a
// statement waits. An observer must not use a database connection of that thread.
using ObservadorOcupado = std::function<void(std::chrono::milliseconds esperado)>;

// Returns a key for removerObservadorOcupado.
int adicionarObservadorOcupado(ObservadorOcupado observador);
void removerObservadorOcupado(int chave);

// Installs the waiting on a native connection (replaces a plain busy timeout).
void instalarEsperaOcupado(sqlite3* db, int limiteMs);

// Reports a wait of `esperado` to the busy observers (a statement on a plant server that has not
// answered yet), on the waiting thread.
void avisarOcupado(std::chrono::milliseconds esperado);

// A connection to a plant server was lost and is being made again: called on the reconnecting
// thread before each attempt (1, 2, ...). The same rule as for the busy observers applies.
using ObservadorReconexao = std::function<void(int tentativa)>;
int adicionarObservadorReconexao(ObservadorReconexao observador);
void removerObservadorReconexao(int chave);
void avisarReconexao(int tentativa);

// The connection was made again (after a loss): called on the reconnecting thread.
using ObservadorConexaoRefeita = std::function<void()>;
int adicionarObservadorConexaoRefeita(ObservadorConexaoRefeita observador);
void removerObservadorConexaoRefeita(int chave);
void avisarConexaoRefeita();

}  // namespace db
