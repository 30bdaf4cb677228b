#pragma once
// A demo plant with the library bound to it, a print folder of its own, the workstation named
// DEMO-STATION, small builders of layouts and boxes, and a recorder of what a renderer hands to
// the label job.
#include "host/host_fixture.h"
#include "labels/layout_fixed.h"
#include "platform/db/stored_units.h"
#include "qt_gtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace labels_test {

// Counts the layout-use stamps per layout. The stamp unit belongs to the ERP stand-in; when the
// stand-in does not install it, an equivalent one is installed here.
class ContadorUsoLayout {
 public:
  static ContadorUsoLayout& instance() {
    static ContadorUsoLayout c;
    return c;
  }
  int count(double id) {
    std::lock_guard lock(mutex_);
    return counts_[id];
  }
  void reset() {
    std::lock_guard lock(mutex_);
    counts_.clear();
  }

 private:
  ContadorUsoLayout() {
    const QString name = QStringLiteral("ZENTA_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO");
    auto& units = db::StoredUnits::instance();
    db::UnitBody original;
    if (const auto* u = units.find(name)) original = u->body;
    units.addProcedure(name, [this, original](db::UnitCall& call) -> QVariant {
      {
        std::lock_guard lock(mutex_);
        ++counts_[db::toFloat(call.arg(0))];
      }
      if (original) return original(call);
      call.connection.execute(QStringLiteral("UPDATE ZENTA_VEN.LAYOUT_EXP SET DATA_ULTIMA_UTILIZACAO = SYSDATE WHERE ID_LAYOUT_EXP = :id"),
                              {{QStringLiteral("id"), call.arg(0)}});
      return {};
    });
  }
  std::mutex mutex_;
  std::map<double, int> counts_;
};

struct Mensagem {
  QString texto;
  int fonte = 0;
  bool som = false;
};

// What a renderer handed to the label job.
struct CanalGravado {
  std::vector<Mensagem> mensagens;
  QStringList motivos;
  int antesDoEnvio = 0;
  std::function<void()> aoEnviar;   // runs inside antesDoEnvio

  labels::CanalJob canal() {
    labels::CanalJob c;
    c.mostraMensagem = [this](const QString& t, int f, bool s) { mensagens.push_back({t, f, s}); };
    c.desfazEtiqueta = [this](const QString& m) { motivos << m; };
    c.antesDoEnvio = [this] {
      ++antesDoEnvio;
      if (aoEnviar) aoEnviar();
    };
    return c;
  }
};

class LabelsPlant {
 public:
  explicit LabelsPlant(testing_support::Backend backend = testing_support::Backend::File) : lib(true, backend) { prepara(); }
  // The demo plant that already exists on a server at `serverAddress`.
  explicit LabelsPlant(const QString& serverAddress) : lib(serverAddress, true) { prepara(); }
  void prepara() {
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    // The temporary folder through its environment override (SAIDA_FOLDERS_TEMP).
    qputenv("SAIDA_FOLDERS_TEMP", QFile::encodeName(dir.path() + QStringLiteral("/")));
    qputenv("ClientName", "DEMO-STATION");
    ContadorUsoLayout::instance().reset();
  }
  ~LabelsPlant() { qunsetenv("SAIDA_FOLDERS_TEMP"); }

  db::Connection& c() { return lib.plant.connection(); }
  db::Database& database() { return lib.module->Database1; }

  QString pastaImpressao() const { return dir.path() + QStringLiteral("/ZENTA/"); }
  QStringList arquivosImpressao() const { return QDir(pastaImpressao()).entryList(QDir::Files, QDir::Name); }
  QString caminho(const QString& nome) const { return dir.filePath(nome); }
  static QByteArray conteudo(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  void layout(int id, const QString& sql, int ativo = 1, int novo = 0, const QString& descricao = QStringLiteral("Teste")) {
    c().execute(QStringLiteral("INSERT INTO ZENTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL, ATIVO, NOVO_LAYOUT) "
                               "VALUES (:id, :d, :s, :a, :n)"),
                {{"id", id}, {"d", descricao}, {"s", sql}, {"a", ativo}, {"n", novo}});
  }
  void modelos(int id, const QVariant& t203, const QVariant& t300 = {}, const QVariant& t600 = {}) {
    c().execute(QStringLiteral("UPDATE ZENTA_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA = :a, LAYOUT_ETIQUETA_300DPI = :b, "
                               "LAYOUT_ETIQUETA_600DPI = :c WHERE ID_LAYOUT_EXP = :id"),
                {{"id", id}, {"a", t203}, {"b", t300}, {"c", t600}});
  }
  // A line of layout `idLayout`; returns its key.
  int linha(int idLayout, int ordem, int fixo) {
    const int id = idLayout * 100 + ordem;
    c().execute(QStringLiteral("INSERT INTO ZENTA_VEN.LAYOUT_EXP_REGISTRO (ID_LAYOUT_EXP_REGISTRO, ID_LAYOUT_EXP, ORDEM, FIXO) "
                               "VALUES (:id, :l, :o, :f)"),
                {{"id", id}, {"l", idLayout}, {"o", ordem}, {"f", fixo}});
    return id;
  }
  void campo(int idLinha, int ordem, const QString& tipo, const QString& conteudo, const QVariant& tamanho = {},
             const QVariant& formato = {}, int elimina = 0) {
    c().execute(QStringLiteral("INSERT INTO ZENTA_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, TIPO, "
                               "FORMATO, TAMANHO, CONTEUDO, ELIMINA_ESPACO_VAZIO) VALUES (:id, :r, :o, :t, :f, :w, :c, :e)"),
                {{"id", idLinha * 100 + ordem}, {"r", idLinha}, {"o", ordem}, {"t", tipo}, {"f", formato}, {"w", tamanho},
                 {"c", conteudo}, {"e", elimina}});
  }
  labels::TLayoutExp ler(int id) {
    auto l = labels::LeLayoutExp(database(), id);
    if (!l) throw std::runtime_error("layout not found");
    return *l;
  }
  // A box of the demo plant (product 1, lot parameter 1, line 101).
  void caixa(qint64 id, const QString& numero, double peso, double tara = 0.8, int quantidade = 12) {
    c().execute(QStringLiteral(
                    "INSERT INTO ZENTA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, DATA_PRODUCAO, SEQUENCIAL_PRODUTO, PESO, "
                    "ID_PARAMETRO_LOTE, DATA_VALIDADE, QUANTIDADE, TARA_TOTAL, ID_LINHA_PRODUCAO, NOME_TERMINAL) "
                    "VALUES (:id, :n, TO_DATE('15/12/2026','DD/MM/YYYY'), 1, :p, 1, TO_DATE('14/01/2027','DD/MM/YYYY'), :q, :t, 101, "
                    "'DEMO-STATION')"),
                {{"id", id}, {"n", numero}, {"p", peso}, {"q", quantidade}, {"t", tara}});
  }

  testing_support::BoundLibrary lib;
  QTemporaryDir dir;
};

}  // namespace labels_test
