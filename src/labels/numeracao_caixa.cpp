/*
 * Builds box numbers from a sequence value, the company's mask and, when asked for, the line's
 * factory code. MontaNumeroCaixa holds the rule, and both ways of drawing a number end in it. The
 * station passes in parameters it already has and gets errors as exceptions, while a job looks up
 * line, company and parameters for each label and gets an empty text on failure.
 */
#include "labels/numeracao_caixa.h"

#include "host/session_services.h"
#include "labels/formato_numero.h"
#include "platform/db/query.h"

#include <QLoggingCategory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcNumeracao, "saida.labels.numbering")

namespace labels {

std::optional<ParametrosNumeroCaixa> LeParametrosNumeroCaixa(db::Database& database, const QVariant& codigoEmpresa) {
  db::Query q(database);
  q.setSql(QStringList{
      QStringLiteral("SELECT /*PRG #8214*/ P.*, E.SIF"),
      QStringLiteral("  FROM zenta_pcp.parametro_numero_etiqueta P"),
      QStringLiteral("  JOIN zenta_fis.empresa E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"),
      QStringLiteral(" WHERE P.CODIGO_EMPRESA = :codigo_empresa")});
  // A missing company is bound as a typed null. The comparison with null matches no row, so the
  // result is nullopt and not an error.
  if (db::isNull(codigoEmpresa))
    q.paramByName(QStringLiteral("codigo_empresa")).setNull(db::FieldType::Float);
  else
    q.paramByName(QStringLiteral("codigo_empresa")).setFloat(db::toFloat(codigoEmpresa));
  q.open();
  if (q.isEmpty()) return std::nullopt;
  ParametrosNumeroCaixa p;
  p.formatoNumeroCaixa = q.fieldByName(QStringLiteral("FORMATO_NUMERO_CAIXA")).asString();
  const db::Field imprime = q.fieldByName(QStringLiteral("IMPRIME_EMPRESA"));
  // A null flag counts as "no factory code", the same as any value other than 1.
  p.imprimeEmpresa = !imprime.isNull() && imprime.asFloat() == 1;
  p.sif = q.fieldByName(QStringLiteral("SIF")).asString();
  return p;
}

QString CodigoFabricaFormatado(const QString& codigoFabrica) {
  bool ok = false;
  const double n = codigoFabrica.trimmed().toDouble(&ok);
  if (!ok) throw std::invalid_argument(QStringLiteral("'%1' is not a valid factory code").arg(codigoFabrica).toStdString());
  return FormataNumero(n, QStringLiteral("000"));
}

QString MontaNumeroCaixa(qint64 sequencial, const ParametrosNumeroCaixa& parametros, const QString& codigoFabrica) {
  // A blank mask (spaces only) counts as none: 9 digits for the first label of a job and for
  // the ones the job numbers after it alike.
  QString mascara = parametros.formatoNumeroCaixa;
  if (mascara.trimmed().isEmpty()) mascara = QStringLiteral("000000000");
  // Sequence 1234 with a blank mask gives "000001234"; with imprimeEmpresa and factory code "7" it
  // becomes "000001234007".
  QString numero = FormataNumero(static_cast<long double>(sequencial), mascara);
  if (parametros.imprimeEmpresa) numero += CodigoFabricaFormatado(codigoFabrica);
  return numero;
}

QString GeraNumeroCaixaEstacao(const ParametrosNumeroCaixa& parametros, const QString& codigoFabrica) {
  // The value is drawn before the factory code is checked, so a code that is not a number throws
  // with a sequence value already used.
  const double s = host::ProximoSequencial(SequenciaNumeroCaixa);
  return MontaNumeroCaixa(static_cast<qint64>(s), parametros, codigoFabrica);
}

// The whole text is compared without trimming: "Isento" is exempt, "ISENTO " with a trailing space
// is not.
bool NumeroIsentoDeNumeracao(const QString& numeroCaixa) { return numeroCaixa.toUpper() == NumeroIsento; }

QString GeraNumeroCaixa(TEtiqueta& etiqueta, db::Database& database) {
  const QVariant linha = static_cast<double>(etiqueta.idLinhaProducao);
  // This block has its own try so that a failed reread does not stop the numbering. After an
  // error, or when the line has no row, the code already in the record is used below.
  try {
    db::Query q(database);
    q.setSql(QStringLiteral("SELECT /*PRG #8214*/ CODIGO_FABRICA FROM ZENTA_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :id_linha_producao"));
    q.paramByName(QStringLiteral("id_linha_producao")).setFloat(static_cast<double>(etiqueta.idLinhaProducao));
    q.open();
    if (!q.isEmpty()) etiqueta.codigoFabricaCodBar = q.fieldByName(QStringLiteral("CODIGO_FABRICA")).asString();
  } catch (const std::exception& e) {
    qCWarning(lcNumeracao) << "factory code of line" << linha << "not reread:" << e.what();
  }
  // Company and parameters are read before the sequence is drawn, so a failure in those reads uses
  // up no number.
  try {
    const QVariant empresa = host::BuscaValor(QStringLiteral("ZENTA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                                              QStringLiteral("ID_LINHA_PRODUCAO"), linha);
    // A company without a parameter row numbers with the empty mask and no factory code.
    const ParametrosNumeroCaixa parametros = LeParametrosNumeroCaixa(database, empresa).value_or(ParametrosNumeroCaixa{});
    const double s = host::ProximoSequencial(SequenciaNumeroCaixa);
    return MontaNumeroCaixa(static_cast<qint64>(s), parametros, etiqueta.codigoFabricaCodBar);
  } catch (const std::exception& e) {
    qCWarning(lcNumeracao) << "no box number for line" << linha << ":" << e.what();
    return QString();
  }
}

}  // namespace labels
