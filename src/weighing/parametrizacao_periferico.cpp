#include "weighing/parametrizacao_periferico.h"

namespace weighing {

TParametrizacaoPeriferico parametrizacaoSemLinha() { return TParametrizacaoPeriferico{}; }

QString maiusculas(const QString& text) { return text.toUpper(); }

QString primeiroCaractere(const QString& text) { return text.left(1); }

TParidadePeriferico paridadeDoTexto(const QString& text) {
  // Composed form, so that an accent stored as a combining mark still reads as "Í".
  const QString t = maiusculas(text).normalized(QString::NormalizationForm_C);
  if (t == QStringLiteral("NENHUM")) return TParidadePeriferico::ppNenhum;
  if (t == QStringLiteral("PAR")) return TParidadePeriferico::ppPar;
  if (t == QStringLiteral("ÍMPAR")) return TParidadePeriferico::ppImpar;
  if (t == QStringLiteral("MARCA")) return TParidadePeriferico::ppMarca;
  return TParidadePeriferico::ppEspaco;
}

TControleFluxo controleFluxoDoTexto(const QString& text) {
  const QString t = maiusculas(text);
  if (t == QStringLiteral("HARDWARE")) return TControleFluxo::cfHardware;
  if (t == QStringLiteral("SOFTWARE")) return TControleFluxo::cfSoftware;
  return TControleFluxo::cfNenhum;
}

}  // namespace weighing
