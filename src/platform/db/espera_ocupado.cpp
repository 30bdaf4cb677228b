#include "platform/db/espera_ocupado.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <vector>

namespace db {

namespace {

std::mutex mutexObservadores;
std::map<int, ObservadorOcupado>& observadores() {
  static std::map<int, ObservadorOcupado> o;
  return o;
}
int proximaChave = 1;
std::map<int, ObservadorReconexao>& observadoresReconexao() {
  static std::map<int, ObservadorReconexao> o;
  return o;
}
std::map<int, ObservadorConexaoRefeita>& observadoresRefeita() {
  static std::map<int, ObservadorConexaoRefeita> o;
  return o;
}

// The first report after this long, then every step.
constexpr std::chrono::milliseconds kPrimeiroAviso{250};
constexpr std::chrono::milliseconds kEntreAvisos{250};

struct Espera {
  int limiteMs;
};

// One wait per thread at a time: the connections of a thread run one statement at a time.
thread_local std::chrono::steady_clock::time_point inicio;
thread_local std::chrono::milliseconds ultimoAviso{0};

}  // namespace

void avisarOcupado(std::chrono::milliseconds esperado) {
  std::vector<ObservadorOcupado> copia;
  {
    std::lock_guard lock(mutexObservadores);
    for (const auto& [chave, o] : observadores()) copia.push_back(o);
  }
  for (const ObservadorOcupado& o : copia) o(esperado);
}

namespace {

int esperar(void* dado, int vezes) {
  const auto* espera = static_cast<const Espera*>(dado);
  const auto agora = std::chrono::steady_clock::now();
  if (vezes == 0) {
    inicio = agora;
    ultimoAviso = std::chrono::milliseconds(0);
  }
  const auto esperado = std::chrono::duration_cast<std::chrono::milliseconds>(agora - inicio);
  if (esperado.count() >= espera->limiteMs) return 0;   // give up: the statement fails busy
  if (esperado >= kPrimeiroAviso && esperado - ultimoAviso >= kEntreAvisos) {
    ultimoAviso = esperado;
    avisarOcupado(esperado);
  }
  // Short sleeps first (most locks are brief), then steps of 25 ms.
  static const int passos[] = {1, 2, 5, 10, 15, 20};
  const int passo = vezes < 6 ? passos[vezes] : 25;
  sqlite3_sleep(std::min<int>(passo, espera->limiteMs - static_cast<int>(esperado.count())));
  return 1;
}

}  // namespace

int adicionarObservadorOcupado(ObservadorOcupado observador) {
  std::lock_guard lock(mutexObservadores);
  const int chave = proximaChave++;
  observadores()[chave] = std::move(observador);
  return chave;
}

void removerObservadorOcupado(int chave) {
  std::lock_guard lock(mutexObservadores);
  observadores().erase(chave);
}

int adicionarObservadorReconexao(ObservadorReconexao observador) {
  std::lock_guard lock(mutexObservadores);
  const int chave = proximaChave++;
  observadoresReconexao()[chave] = std::move(observador);
  return chave;
}

void removerObservadorReconexao(int chave) {
  std::lock_guard lock(mutexObservadores);
  observadoresReconexao().erase(chave);
}

void avisarReconexao(int tentativa) {
  std::vector<ObservadorReconexao> copia;
  {
    std::lock_guard lock(mutexObservadores);
    for (const auto& [chave, o] : observadoresReconexao()) copia.push_back(o);
  }
  for (const ObservadorReconexao& o : copia) o(tentativa);
}

int adicionarObservadorConexaoRefeita(ObservadorConexaoRefeita observador) {
  std::lock_guard lock(mutexObservadores);
  const int chave = proximaChave++;
  observadoresRefeita()[chave] = std::move(observador);
  return chave;
}

void removerObservadorConexaoRefeita(int chave) {
  std::lock_guard lock(mutexObservadores);
  observadoresRefeita().erase(chave);
}

void avisarConexaoRefeita() {
  std::vector<ObservadorConexaoRefeita> copia;
  {
    std::lock_guard lock(mutexObservadores);
    for (const auto& [chave, o] : observadoresRefeita()) copia.push_back(o);
  }
  for (const ObservadorConexaoRefeita& o : copia) o();
}

void instalarEsperaOcupado(sqlite3* db, int limiteMs) {
  // One description per limit, alive for the process (connections may outlive any caller).
  static std::mutex m;
  static std::map<int, Espera> esperas;
  std::lock_guard lock(m);
  Espera& e = esperas[limiteMs];
  e.limiteMs = limiteMs;
  sqlite3_busy_handler(db, &esperar, &e);
}

}  // namespace db
