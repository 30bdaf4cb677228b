// ZENTA_FIS.PKG_INCONSISTENCIA_CONTABIL: inconsistencies of the on-line accounting.
//
// The accounting routines collect the inconsistencies they find in the session
// (REGISTRA_INCONSISTENCIA) and then fail with an error whose text carries "CTB_ONLINE"
// (VERIFICA_INCONSISTENCIA). The failing transaction is rolled back, but the collected items are
// kept by the session, outside any transaction, so that the client can store them
// (GRAVA_INCONSISTENCIA) into its session-private ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO, list
// them, and clear them (ZERA_INCONSISTENCIA and a DELETE of the table).
#include "erp/units/common.h"

#include <map>
#include <mutex>
#include <vector>

namespace erp::units {

namespace {

struct Inconsistencia {
  QVariant empresa, data, chave, especie, documento, descricao;
  bool gravada = false;
};

std::mutex pendentesMutex;
std::map<qint64, std::vector<Inconsistencia>> pendentes;   // by session key

}  // namespace

void registerPkgInconsistenciaContabil() {
  auto& units = db::StoredUnits::instance();
  const QString pkg = QStringLiteral("ZENTA_FIS.PKG_INCONSISTENCIA_CONTABIL.");

  // REGISTRA_INCONSISTENCIA(codigo_empresa, data, chave, especie, documento, descricao_erro):
  // adds one inconsistency to the session's pending list.
  units.addProcedure(pkg + QStringLiteral("REGISTRA_INCONSISTENCIA"), [](db::UnitCall& call) -> QVariant {
    if (nulo(call.arg(5))) raise(20901, QStringLiteral("Descrição da inconsistência contábil não informada!"));
    Inconsistencia i{call.arg(0), call.arg(1), call.arg(2), call.arg(3), call.arg(4), call.arg(5)};
    const qint64 sessao = idSessao(call.connection);
    std::lock_guard lock(pendentesMutex);
    pendentes[sessao].push_back(std::move(i));
    return {};
  });

  // VERIFICA_INCONSISTENCIA: fails with ORA-20900 "CTB_ONLINE - ..." while the session has
  // pending inconsistencies; does nothing otherwise.
  units.addProcedure(pkg + QStringLiteral("VERIFICA_INCONSISTENCIA"), [](db::UnitCall& call) -> QVariant {
    const qint64 sessao = idSessao(call.connection);
    size_t n = 0;
    {
      std::lock_guard lock(pendentesMutex);
      auto it = pendentes.find(sessao);
      if (it != pendentes.end()) n = it->second.size();
    }
    if (n > 0)
      raise(20900, QStringLiteral("CTB_ONLINE - Foram encontradas %1 inconsistência(s) na contabilização on-line.").arg(n));
    return {};
  });

  // GRAVA_INCONSISTENCIA: writes the session's pending inconsistencies not yet written into
  // ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO (session-private). Calling it again writes nothing twice.
  units.addProcedure(pkg + QStringLiteral("GRAVA_INCONSISTENCIA"), [](db::UnitCall& call) -> QVariant {
    const qint64 sessao = idSessao(call.connection);
    std::vector<Inconsistencia> novas;
    {
      std::lock_guard lock(pendentesMutex);
      auto it = pendentes.find(sessao);
      if (it == pendentes.end()) return {};
      for (const auto& i : it->second)
        if (!i.gravada) novas.push_back(i);
    }
    for (const auto& i : novas) {
      call.connection.execute(
          QStringLiteral("INSERT INTO ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                         "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                         "VALUES (:empresa, :data, :chave, :especie, :documento, :descricao)"),
          {{QStringLiteral("empresa"), i.empresa},
           {QStringLiteral("data"), i.data},
           {QStringLiteral("chave"), i.chave},
           {QStringLiteral("especie"), i.especie},
           {QStringLiteral("documento"), i.documento},
           {QStringLiteral("descricao"), i.descricao}});
    }
    std::lock_guard lock(pendentesMutex);
    auto it = pendentes.find(sessao);
    if (it != pendentes.end())
      for (auto& i : it->second) i.gravada = true;
    return {};
  });

  // ZERA_INCONSISTENCIA: forgets the session's pending inconsistencies (the rows written by
  // GRAVA_INCONSISTENCIA are deleted by the caller).
  units.addProcedure(pkg + QStringLiteral("ZERA_INCONSISTENCIA"), [](db::UnitCall& call) -> QVariant {
    const qint64 sessao = idSessao(call.connection);
    std::lock_guard lock(pendentesMutex);
    pendentes.erase(sessao);
    return {};
  });
}

}  // namespace erp::units
