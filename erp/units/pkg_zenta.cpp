// ZENTA: the session's company, the NLS settings of a session, company permissions and the key
// of the session-private tables.
#include "erp/units/common.h"

#include <QRandomGenerator>

namespace erp::units {

namespace {

const QString kIdSessao = QStringLiteral("ZENTA.PKG_ZENTA.V_ID_SESSAO");
const QString kEmpresa = QStringLiteral("ZENTA.PKG_ZENTA.V_EMPRESA");
const QString kNlsLanguage = QStringLiteral("ZENTA.PKG_ZENTA.V_NLS_LANGUAGE");
const QString kNlsDateFormat = QStringLiteral("ZENTA.PKG_ZENTA.V_NLS_DATE_FORMAT");
const QString kNlsNumeric = QStringLiteral("ZENTA.PKG_ZENTA.V_NLS_NUMERIC_CHARACTERS");

}  // namespace

qint64 idSessao(db::Connection& connection) {
  const QVariant atual = connection.packageVariable(kIdSessao);
  if (!nulo(atual)) return inteiro(atual);
  // Random and positive: unique across the connections of every process sharing the file.
  qint64 id = 0;
  while (id == 0) id = static_cast<qint64>(QRandomGenerator::system()->generate64() >> 2);
  connection.setPackageVariable(kIdSessao, id);
  return id;
}

void registerPkgZenta() {
  auto& units = db::StoredUnits::instance();
  units.addPackageVariable(kIdSessao, QVariant());
  units.addPackageVariable(kEmpresa, QVariant());
  units.addPackageVariable(kNlsLanguage, QVariant());
  units.addPackageVariable(kNlsDateFormat, QVariant());
  units.addPackageVariable(kNlsNumeric, QVariant());

  // ID_SESSAO: key of the calling session in the session-private tables (ZENTA.ZENTA_SESSION,
  // ZENTA.CLAUSULA_IN, ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO). Drawn at the first call of a
  // connection and kept for its life.
  units.addFunction(QStringLiteral("ZENTA.PKG_ZENTA.ID_SESSAO"),
                    [](db::UnitCall& call) -> QVariant { return idSessao(call.connection); });

  // SET_EMPRESA(empresa): makes `empresa` the company of the session (GET_EMPRESA). The code is
  // kept as given, like the ERP's package does (which companies a user may work for is
  // PERMISSAO_EMPRESA's business). Raises ORA-20001 when no company is given.
  units.addProcedure(QStringLiteral("ZENTA.PKG_ZENTA.SET_EMPRESA"), [](db::UnitCall& call) -> QVariant {
    if (nulo(call.arg(0))) raise(20001, QStringLiteral("Empresa não informada!"));
    call.connection.setPackageVariable(kEmpresa, inteiro(call.arg(0)));
    return {};
  });

  // GET_EMPRESA: the session's company. Until SET_EMPRESA ran it is the user's default company
  // (ZENTA.USUARIO_EMPRESA, PADRAO = 1 first, then the lowest code), else the lowest active
  // company of the plant; null on a plant without companies.
  units.addFunction(QStringLiteral("ZENTA.PKG_ZENTA.GET_EMPRESA"), [](db::UnitCall& call) -> QVariant {
    const QVariant definida = call.connection.packageVariable(kEmpresa);
    if (!nulo(definida)) return inteiro(definida);
    db::Rows r = call.connection.select(
        QStringLiteral("SELECT UE.CODIGO_EMPRESA FROM ZENTA.USUARIO_EMPRESA UE "
                       "JOIN ZENTA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = UE.CODIGO_EMPRESA "
                       "WHERE UE.USUARIO = :usuario ORDER BY NVL(UE.PADRAO, 0) DESC, UE.CODIGO_EMPRESA"),
        {{QStringLiteral("usuario"), usuario(call.connection)}});
    if (r.empty())
      r = call.connection.select(QStringLiteral(
          "SELECT CODIGO_EMPRESA FROM ZENTA_FIS.EMPRESA WHERE NVL(ATIVA, 1) = 1 ORDER BY CODIGO_EMPRESA"));
    if (r.empty()) return {};
    return inteiro(r.rows[0][0]);
  });

  // PERMISSAO_EMPRESA(empresa): 1 when the session user may work for the company (a row of
  // ZENTA.USUARIO_EMPRESA for an existing company), else 0.
  units.addFunction(QStringLiteral("ZENTA.PERMISSAO_EMPRESA"), [](db::UnitCall& call) -> QVariant {
    if (nulo(call.arg(0))) return 0;
    const db::Rows r = call.connection.select(
        QStringLiteral("SELECT 1 FROM ZENTA.USUARIO_EMPRESA UE "
                       "JOIN ZENTA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = UE.CODIGO_EMPRESA "
                       "WHERE UE.USUARIO = :usuario AND UE.CODIGO_EMPRESA = :empresa"),
        {{QStringLiteral("usuario"), usuario(call.connection)},
         {QStringLiteral("empresa"), inteiro(call.arg(0))}});
    return r.empty() ? 0 : 1;
  });

  // SET_NLS_PARAMETERS: sets the session's language, date format and numeric characters to the
  // ERP's standard (columns NLS_* of ZENTA.CONFIG_ZENTA; Brazilian Portuguese, DD/MM/YYYY and
  // ",." when not configured). They are kept in the package variables
  // ZENTA.PKG_ZENTA.V_NLS_LANGUAGE, V_NLS_DATE_FORMAT and V_NLS_NUMERIC_CHARACTERS.
  units.addProcedure(QStringLiteral("ZENTA.SET_NLS_PARAMETERS"), [](db::UnitCall& call) -> QVariant {
    QString language = QStringLiteral("BRAZILIAN PORTUGUESE");
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    QString numeric = QStringLiteral(",.");
    const db::Rows r = call.connection.select(QStringLiteral(
        "SELECT NLS_LANGUAGE, NLS_DATE_FORMAT, NLS_NUMERIC_CHARACTERS FROM ZENTA.CONFIG_ZENTA"));
    if (!r.empty()) {
      if (!nulo(r.rows[0][0])) language = texto(r.rows[0][0]);
      if (!nulo(r.rows[0][1])) dateFormat = texto(r.rows[0][1]);
      if (!nulo(r.rows[0][2])) numeric = texto(r.rows[0][2]);
    }
    if (numeric.size() != 2 || numeric[0] == numeric[1])
      raise(20003, QStringLiteral("NLS_NUMERIC_CHARACTERS inválido na configuração: \"%1\"").arg(numeric));
    call.connection.setPackageVariable(kNlsLanguage, language);
    call.connection.setPackageVariable(kNlsDateFormat, dateFormat);
    call.connection.setPackageVariable(kNlsNumeric, numeric);
    return {};
  });
}

}  // namespace erp::units
