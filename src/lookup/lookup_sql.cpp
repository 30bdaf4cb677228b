#include "lookup/lookup_sql.h"

#include "platform/db/dialect.h"
#include "platform/db/error.h"

#include <QDateTime>
#include <QLocale>
#include <stdexcept>

namespace lookup {

QString marcaWhere() { return QStringLiteral("/* Clausula WHERE */"); }
QString marcaOrderBy() { return QStringLiteral("/* Clausula ORDER BY */"); }

QStringList operadores() {
  return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
          QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
          QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QString identificador(const QString& name) {
  QString inner = name;
  inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

QStringList sqlInicial(const QString& sqlChamador, const QString& campoOrdem) {
  QStringList lines{QStringLiteral("SELECT * FROM (")};
  QString text = sqlChamador;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines << text.split(QLatin1Char('\n'));
  lines << QStringLiteral(")") << marcaWhere() << marcaOrderBy();
  if (!campoOrdem.trimmed().isEmpty()) lines << QStringLiteral("ORDER BY ") + identificador(campoOrdem.trimmed());
  return lines;
}

int ultimaLinhaMarcador(const QStringList& lines, const QString& marker, int antes) {
  const int from = (antes < 0 || antes > lines.size()) ? lines.size() - 1 : antes - 1;
  for (int i = from; i >= 0; --i)
    if (lines[i].trimmed() == marker) return i;
  return -1;
}

QStringList comCondicao(const QStringList& lines, const QString& linhaWhere) {
  const int order = ultimaLinhaMarcador(lines, marcaOrderBy());
  const int where = order < 0 ? -1 : ultimaLinhaMarcador(lines, marcaWhere(), order);
  if (where < 0 || order < 0) throw std::logic_error("the lookup SQL lost its WHERE or ORDER BY marker line");
  QStringList out = lines.mid(0, where);
  out << marcaWhere() << linhaWhere;
  out << lines.mid(order);
  return out;
}

QStringList comOrdenacao(const QStringList& lines, const QString& campo) {
  const int order = ultimaLinhaMarcador(lines, marcaOrderBy());
  if (order < 0) throw std::logic_error("the lookup SQL lost its ORDER BY marker line");
  QStringList out = lines.mid(0, order);
  out << marcaOrderBy() << QStringLiteral("ORDER BY ") + identificador(campo);
  return out;
}

QString escapaLike(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

namespace {

QVariant comoNumero(const QString& text) {
  if (text.isEmpty()) return QVariant();
  bool ok = false;
  const double v = QLocale::c().toDouble(text, &ok);
  if (!ok) throw db::Error(db::Error::BadValue, QStringLiteral("ORA-01722: número inválido"));
  return v;
}

QVariant comoData(const QString& text) {
  if (text.isEmpty()) return QVariant();
  for (const char* format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
    const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
    if (dt.isValid()) return dt;
  }
  throw db::Error(db::Error::BadValue, QStringLiteral("ORA-01861: literal não corresponde à string de formato"));
}

}  // namespace

Condicao condicao(const QString& coluna, db::FieldType tipoColuna, Caixa caixa, int operador, const QString& texto,
                  const QString& parametro) {
  const QStringList ops = operadores();
  if (operador < 0 || operador >= ops.size()) throw std::invalid_argument("operador de pesquisa inválido");
  QString expr = identificador(coluna);
  QString valor = texto.trimmed();
  switch (caixa) {
    case Caixa::Maiusculas:
      expr = QStringLiteral("Upper(") + expr + QLatin1Char(')');
      valor = valor.toUpper();
      break;
    case Caixa::Minusculas:
      expr = QStringLiteral("Lower(") + expr + QLatin1Char(')');
      valor = valor.toLower();
      break;
    case Caixa::Identico: break;
  }
  const QString marker = QLatin1Char(':') + parametro;
  Condicao c;
  if (operador <= 2) {
    const QString p = escapaLike(valor);
    const QString pattern = operador == 0 ? p + QLatin1Char('%')
                            : operador == 1 ? QLatin1Char('%') + p
                                            : QLatin1Char('%') + p + QLatin1Char('%');
    c.linha = QStringLiteral("WHERE ") + expr + QStringLiteral(" LIKE ") + marker + QStringLiteral(" ESCAPE '\\'");
    c.valor = pattern;
    c.tipo = db::FieldType::Text;
    return c;
  }
  c.linha = QStringLiteral("WHERE ") + expr + QLatin1Char(' ') + ops[operador] + QLatin1Char(' ') + marker;
  c.tipo = db::FieldType::Text;
  c.valor = valor.isEmpty() ? QVariant() : QVariant(valor);
  if (caixa == Caixa::Identico) {
    if (tipoColuna == db::FieldType::Float || tipoColuna == db::FieldType::Integer) {
      c.tipo = db::FieldType::Float;
      c.valor = comoNumero(valor);
    } else if (tipoColuna == db::FieldType::DateTime) {
      c.tipo = db::FieldType::DateTime;
      c.valor = comoData(valor);
    }
  }
  return c;
}

QString nomeParametroLivre(const QString& sql) {
  const QStringList used = db::parameterNames(sql);
  auto isUsed = [&](const QString& name) {
    for (const auto& u : used)
      if (u.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  QString name = QStringLiteral("PESQUISA_TEXTO");
  for (int n = 2; isUsed(name); ++n) name = QStringLiteral("PESQUISA_TEXTO%1").arg(n);
  return name;
}

}  // namespace lookup
