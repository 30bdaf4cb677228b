#pragma once
// The SQL text of the lookup dialog: the caller's SELECT wrapped with the two marker lines where
// the dialog puts its search condition and its ordering. The search text never enters the SQL
// text: it is a bound parameter. Column names are written as quoted identifiers with inner
// double quotes doubled.
#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace lookup {

QString marcaWhere();     // "/* Clausula WHERE */"
QString marcaOrderBy();   // "/* Clausula ORDER BY */"

// The operator list of the search, in the dialog's order.
QStringList operadores();

enum class Caixa { Maiusculas, Minusculas, Identico };

// `name` as a quoted identifier: "name", with every double quote inside doubled.
QString identificador(const QString& name);

// "SELECT * FROM (", the caller's lines, ")", the two markers and, with an order field, the line
// "ORDER BY " + the trimmed field as an identifier.
QStringList sqlInicial(const QString& sqlChamador, const QString& campoOrdem);

// Index of the last marker line (a line that is the marker, blanks aside) before `antes`
// (-1: anywhere), or -1. The dialog's own marker lines always come last, and a column name that
// happens to hold a marker's text inside a WHERE or ORDER BY line is never taken for one.
int ultimaLinhaMarcador(const QStringList& lines, const QString& marker, int antes = -1);

// Replaces what stands between the last WHERE marker and the last ORDER BY marker by the marker
// and `linhaWhere`. Throws std::logic_error when the markers are missing or out of order.
QStringList comCondicao(const QStringList& lines, const QString& linhaWhere);

// Replaces everything from the last ORDER BY marker to the end by the marker and
// "ORDER BY " + the field as an identifier.
QStringList comOrdenacao(const QStringList& lines, const QString& campo);

// `text` with the LIKE wildcards and the escape character itself escaped by '\', so that the
// pattern finds the text literally.
QString escapaLike(const QString& text);

// The search condition for one column, operator (0-based position in operadores()) and text.
struct Condicao {
  QString linha;     // "WHERE " + column expression + condition, with the parameter marker
  QVariant valor;    // the parameter's value (null for an empty text)
  db::FieldType tipo = db::FieldType::Text;
};

// `tipoColuna` matters with Idêntico and a comparison operator: a numeric column compares with
// the text read as a number, a date column with the text read as a date ("dd/mm/yyyy" with an
// optional time), as the database converts a text compared with such a column. A text that does
// not convert raises db::Error, as the database would.
Condicao condicao(const QString& coluna, db::FieldType tipoColuna, Caixa caixa, int operador, const QString& texto,
                  const QString& parametro);

// A parameter name not used by `sql` (PESQUISA_TEXTO, else with a number appended).
QString nomeParametroLivre(const QString& sql);

}  // namespace lookup
