/*
 * Cuts text from scanners and label fields into typed parts. Fixed positions separate the fields,
 * and length and digit checks come before the conversions, so malformed input gives an empty
 * result, or zero in the plain number reader, instead of a partial value.
 */
#include "station/leituras/codigos_leitura.h"

namespace station::leituras {

namespace {

bool soDigitos(const QString& t) {
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

}  // namespace

qint64 numeroOuZero(const QString& parte) {
  const QString t = parte.trimmed();
  // Eighteen digits always fit in a signed 64-bit integer; nineteen may not.
  if (!soDigitos(t) || t.size() > 18) return 0;
  return t.toLongLong();
}

std::optional<PreEtiquetaLida> separarPreEtiqueta(const QString& texto, bool alfanumerico) {
  const int n = static_cast<int>(texto.size());
  // Twelve is the shortest useful alphanumeric text: nine characters of product leave three, and
  // skipping two of those leaves one for the identifier.
  if (alfanumerico ? (n < 12 || n > TamanhoPreEtiqueta) : n != TamanhoPreEtiqueta) return std::nullopt;
  PreEtiquetaLida p;
  p.produto = texto.left(9);
  p.numeroCaixa = texto.mid(9, 10);
  if (alfanumerico) {
    p.idAlfa = p.numeroCaixa.mid(2, 7).trimmed();
    if (p.idAlfa.isEmpty()) return std::nullopt;
  } else if (p.produto.trimmed().isEmpty() || p.numeroCaixa.trimmed().isEmpty()) {
    return std::nullopt;
  }
  return p;
}

std::optional<CodigoEtiquetaInterna> lerEtiquetaInterna(const QString& codigo) {
  // The cuts below take 10, 8 and 4 digits, at positions 0, 10 and 18.
  if (codigo.size() != TamanhoEtiquetaInterna || !soDigitos(codigo)) return std::nullopt;
  CodigoEtiquetaInterna c;
  c.idItemTabelaPcp = codigo.left(10).toLongLong();
  c.codigoProduto = codigo.mid(10, 8).toLongLong();
  c.serie = codigo.mid(18, 4).toInt();
  return c;
}

std::optional<EtiquetaOrdem> cortarEtiquetaOrdem(const QString& texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty() || t.size() > 64) return std::nullopt;
  EtiquetaOrdem e;
  e.tipo = t.left(2);
  if (t.startsWith(QLatin1String("OP"))) {
    e.ordem = true;
    // For "OP123456789 4567" the programme is 123456789 and the product "4567". Text without the
    // prefix must be a number of at most 15 digits.
    const QString programa = t.mid(2, 9);
    if (programa.size() != 9 || !soDigitos(programa)) return std::nullopt;
    e.programa = programa.toLongLong();
    e.produto = t.mid(11).trimmed();
  } else {
    if (!soDigitos(t) || t.size() > 15) return std::nullopt;
    e.programa = t.toLongLong();
  }
  if (e.programa <= 0) return std::nullopt;
  return e;
}

QString valorPacoteConferencia(const QString& pacote) {
  QString v = pacote;
  const qsizetype igual = v.indexOf(QLatin1Char('='));
  // Only the first equals sign splits, so "A=1=2" gives "1=2".
  if (igual >= 0) v = v.mid(igual + 1);
  v.remove(QChar(0));
  return v.trimmed();
}

std::optional<QString> limparPacoteLeitor(const QString& pacote, const QString& stringInicio) {
  QString v = pacote;
  v.remove(QChar(0));
  v = v.trimmed();
  if (v.isEmpty() || v.size() > TamanhoMaximoPacote) return std::nullopt;
  // An empty start string is skipped because every text contains it, which would reject each
  // packet.
  if (!stringInicio.isEmpty() && v.contains(stringInicio)) return std::nullopt;
  for (QChar c : v)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
  return v;
}

bool pareceGtin13(const QString& codigo) { return codigo.size() == 13 && soDigitos(codigo); }

}  // namespace station::leituras
