/*
 * Holds the locked state changes behind the reads a station keeps. Starting, stopping and
 * forgetting each clear the map and raise the generation under one mutex, and lembra compares that
 * generation before it stores a value it read without the lock.
 */
#include "labels/leituras_guardadas.h"

#include "host/session_services.h"

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/plant_file.h"

#include <algorithm>

namespace labels {

LeiturasGuardadas& LeiturasGuardadas::instancia() {
  static LeiturasGuardadas* l = new LeiturasGuardadas;
  return *l;
}

void LeiturasGuardadas::ativar(bool ativa) {
  std::lock_guard lock(mutex_);
  // A stop without a start leaves the count at 0, so the next start still gives 1.
  estacoes_ = std::max(0, estacoes_ + (ativa ? 1 : -1));
  valores_.clear();
  ++geracao_;
}

void LeiturasGuardadas::esquecer() {
  std::lock_guard lock(mutex_);
  valores_.clear();
  ++geracao_;
}

quint64 LeiturasGuardadas::geracao() const {
  std::lock_guard lock(mutex_);
  return geracao_;
}

QString LeiturasGuardadas::chaveCompleta(db::Database& database, const QString& chave) {
  // The plant's path leads the key, so equal keys of two plants stay apart.
  return database.connection().plant().path() + QLatin1Char('\n') + chave;
}

void MarcaUsoLayoutGuardado(db::Database& database, double idLayout) {
  LeiturasGuardadas::instancia().lembra<bool>(database, QStringLiteral("UsoLayout|") + QString::number(idLayout, 'g', 15), [&] {
    host::MarcaUsoLayout(database, idLayout);
    return true;
  });
}

}  // namespace labels
