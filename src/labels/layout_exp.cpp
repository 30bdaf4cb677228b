#include "labels/layout_exp.h"

#include "labels/leituras_guardadas.h"
#include "platform/db/query.h"

namespace labels {

bool TLayoutExp::inativo() const { return !db::isNull(ATIVO) && db::toFloat(ATIVO) == 0; }

namespace {

std::optional<TLayoutExp> leLayout(db::Database& database, double idLayout) {
  db::Query q(database);
  q.setSql(QStringList{
      QStringLiteral("SELECT /*PRG #8214*/ ID_LAYOUT_EXP, DESCRICAO, PREFIXO, EXTENSAO, TIPO, ID_IDIOMA, SQL, ATIVO,"),
      QStringLiteral("       NVL(NOVO_LAYOUT, 0) NOVO_LAYOUT"),
      QStringLiteral("  FROM ZENTA_VEN.LAYOUT_EXP"),
      QStringLiteral(" WHERE ID_LAYOUT_EXP = :ID_LAYOUT")});
  q.paramByName(QStringLiteral("ID_LAYOUT")).setFloat(idLayout);
  q.open();
  if (q.isEmpty()) return std::nullopt;
  TLayoutExp l;
  l.ID_LAYOUT_EXP = q.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat();
  l.DESCRICAO = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
  l.PREFIXO = q.fieldByName(QStringLiteral("PREFIXO")).asString();
  l.EXTENSAO = q.fieldByName(QStringLiteral("EXTENSAO")).asString();
  l.TIPO = q.fieldByName(QStringLiteral("TIPO")).asString();
  l.ID_IDIOMA = q.fieldByName(QStringLiteral("ID_IDIOMA")).value();
  l.SQL = q.fieldByName(QStringLiteral("SQL")).asString();
  l.ATIVO = q.fieldByName(QStringLiteral("ATIVO")).value();
  l.NOVO_LAYOUT = static_cast<int>(q.fieldByName(QStringLiteral("NOVO_LAYOUT")).asInteger());
  return l;
}

}  // namespace

std::optional<TLayoutExp> LeLayoutExp(db::Database& database, double idLayout) {
  // A missing layout is looked for again at the next label.
  return LeiturasGuardadas::instancia().lembra<std::optional<TLayoutExp>>(
      database, QStringLiteral("LayoutExp|") + textoChave(idLayout), [&] { return leLayout(database, idLayout); },
      [](const std::optional<TLayoutExp>& l) { return l.has_value(); });
}

QString textoChave(double idLayout) { return QString::number(idLayout, 'g', 15); }

}  // namespace labels
