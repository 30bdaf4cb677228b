#pragma once
// Shared helpers of the ERP's stored units.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/stored_units.h"

#include <QString>
#include <QVariant>

namespace erp::units {

// Raises an application error the way the ERP's packages do: "ORA-<code>: <text>", code in the
// user range 20000-20999. The text is what the operator is meant to read (see MENSAGEM_ERRO).
[[noreturn]] void raise(int code, const QString& text);

// SYSDATE of the plant's clock in the storage form of DATE columns.
QString agora(db::Connection& connection);

// The session user, upper case (USER).
QString usuario(db::Connection& connection);

// The key of the calling session in the session-private tables (ZENTA.PKG_ZENTA.ID_SESSAO).
qint64 idSessao(db::Connection& connection);

// Null tests and conversions with the forms' rules (null reads as 0 / empty).
bool nulo(const QVariant& v);
double numero(const QVariant& v);
qint64 inteiro(const QVariant& v);
QString texto(const QVariant& v);

// Registration of each package; called once by erp::registerStoredUnits.
void registerPkgZenta();
void registerPkgErro();
void registerPkgInconsistenciaContabil();
void registerPkgLayoutExp();
void registerPkgParametroBalancaItem();
void registerPesoBrutoProduto();
void registerPkgTabelaPcp();
void registerPkgLoteEntrada();
void registerPkgPallet();

}  // namespace erp::units
