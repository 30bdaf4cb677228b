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

}  // namespace db
