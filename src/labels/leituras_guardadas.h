#pragma once
// What a box reads again and again although the answer cannot change while the station keeps its
// product, order and lot: the layouts and their fields, the line's company, the printing flags of
// the product and of the line's process, the box-number and lot parameters, the order and lot a
// label names. Kept per plant database for every thread of the process (the station and its label
// jobs) while a station screen keeps them (`ativar`), until it names another product, order or
// lot (`esquecer`). Without a station every read goes to the plant. What another station can
// change (quantities produced, an item's state, pallets, sequence numbers) is never kept here.
#include <QString>
#include <any>
#include <functional>
#include <map>
#include <mutex>

namespace db {
class Database;
}

namespace labels {

class LeiturasGuardadas {
 public:
  static LeiturasGuardadas& instancia();

  // The value kept under `chave` for the plant of `database`; otherwise `le()`, kept when
  // `guardar` says so (a lookup that found nothing is read again next time, say).
  template <class T>
  T lembra(db::Database& database, const QString& chave, const std::function<T()>& le,
           const std::function<bool(const T&)>& guardar = {}) {
    const QString k = chaveCompleta(database, chave);
    {
      std::lock_guard lock(mutex_);
      if (estacoes_ == 0) return le();
      const auto it = valores_.find(k);
      if (it != valores_.end()) return std::any_cast<T>(it->second);
    }
    const quint64 antes = geracao();
    T v = le();
    if (!guardar || guardar(v)) {
      std::lock_guard lock(mutex_);
      // A value read while the station forgot everything belongs to the old product.
      if (geracao_ == antes && estacoes_ > 0) valores_[k] = v;
    }
    return v;
  }

  // A station screen starts (true) or stops (false) keeping reads; nothing is kept while no
  // station does, and everything is forgotten when one starts or stops.
  void ativar(bool ativa);
  // Forgets every value kept (the station named another product, order or lot).
  void esquecer();
  // Counts the times everything was forgotten.
  quint64 geracao() const;

 private:
  static QString chaveCompleta(db::Database& database, const QString& chave);
  mutable std::mutex mutex_;
  std::map<QString, std::any> valores_;
  quint64 geracao_ = 0;
  int estacoes_ = 0;
};

// The layout's last use stamped (MarcaUsoLayout) at its first label after the station named its
// product, order or lot: a stamp per label would write to the plant for every box.
void MarcaUsoLayoutGuardado(db::Database& database, double idLayout);

}  // namespace labels
