#include "labels/formato_numero.h"

#include <QChar>
#include <QStringList>
#include <cmath>
#include <vector>

namespace labels {

namespace {

// One piece of a mask: a digit placeholder or literal text.
struct Peca {
  bool digito = false;
  bool zero = false;     // '0' (else '#')
  QString literal;
};

// Splits a mask section into placeholders and literals; `virgula` tells whether a ',' appeared.
std::vector<Peca> pecas(const QString& mascara, bool* virgula) {
  std::vector<Peca> out;
  for (int i = 0; i < mascara.size(); ++i) {
    const QChar c = mascara.at(i);
    if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      Peca p;
      p.digito = true;
      p.zero = c == QLatin1Char('0');
      out.push_back(p);
    } else if (c == QLatin1Char(',') && virgula) {
      *virgula = true;
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const int fim = mascara.indexOf(c, i + 1);
      const QString texto = fim < 0 ? mascara.mid(i + 1) : mascara.mid(i + 1, fim - i - 1);
      out.push_back(Peca{false, false, texto});
      i = fim < 0 ? mascara.size() : fim;
    } else {
      out.push_back(Peca{false, false, QString(c)});
    }
  }
  return out;
}

// Position of the first '.' outside quotes, -1 when none.
int pontoDecimal(const QString& mascara) {
  QChar aspas;
  for (int i = 0; i < mascara.size(); ++i) {
    const QChar c = mascara.at(i);
    if (!aspas.isNull()) {
      if (c == aspas) aspas = QChar();
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      aspas = c;
    } else if (c == QLatin1Char('.')) {
      return i;
    }
  }
  return -1;
}

QString agrupa(const QString& digitos) {
  QString out;
  const int n = digitos.size();
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
    out += digitos.at(i);
  }
  return out;
}

}  // namespace

QString FormataNumero(long double valor, const QString& mascaraCompleta) {
  // Only the first section of a mask with sections ("pos;neg;zero") is used.
  QString mascara = mascaraCompleta;
  {
    QChar aspas;
    for (int i = 0; i < mascara.size(); ++i) {
      const QChar c = mascara.at(i);
      if (!aspas.isNull()) {
        if (c == aspas) aspas = QChar();
      } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        aspas = c;
      } else if (c == QLatin1Char(';')) {
        mascara = mascara.left(i);
        break;
      }
    }
  }
  const int ponto = pontoDecimal(mascara);
  bool virgula = false;
  const std::vector<Peca> inteira = pecas(ponto < 0 ? mascara : mascara.left(ponto), &virgula);
  const std::vector<Peca> fracao = ponto < 0 ? std::vector<Peca>{} : pecas(mascara.mid(ponto + 1), nullptr);

  int casas = 0;
  int casasMinimas = 0;
  for (const Peca& p : fracao)
    if (p.digito) {
      ++casas;
      if (p.zero) casasMinimas = casas;
    }

  // Digits of the rounded value (half away from zero on its decimal text).
  const bool negativo = valor < 0;
  const long double absoluto = std::fabs(valor);
  const long double escala = std::pow(10.0L, casas);
  const long double arredondado = std::floor(absoluto * escala + 0.5L + 1e-9L);
  QString todos = QString::number(static_cast<qulonglong>(arredondado));
  while (todos.size() <= casas) todos.prepend(QLatin1Char('0'));
  QString digitosInteiros = todos.left(todos.size() - casas);
  QString digitosFracao = todos.right(casas);
  // '#' places of the fraction drop trailing zeros.
  while (digitosFracao.size() > casasMinimas && digitosFracao.endsWith(QLatin1Char('0'))) digitosFracao.chop(1);

  // Integer part: at least as many digits as there are placeholders from the first '0' on.
  int minimos = 0;
  bool contando = false;
  int placeholders = 0;
  for (const Peca& p : inteira)
    if (p.digito) {
      ++placeholders;
      if (p.zero) contando = true;
      if (contando) ++minimos;
    }
  if (digitosInteiros == QLatin1String("0")) digitosInteiros.clear();
  while (digitosInteiros.size() < minimos) digitosInteiros.prepend(QLatin1Char('0'));
  if (virgula) digitosInteiros = agrupa(digitosInteiros);

  QString parteInteira;
  if (placeholders == 0) {
    for (const Peca& p : inteira) parteInteira += p.literal;
    parteInteira = digitosInteiros + parteInteira;
  } else {
    // Placeholders take digits from the right; the first takes every digit that is left.
    int restante = digitosInteiros.size();
    int vistos = 0;
    QStringList saida(static_cast<int>(inteira.size()));
    for (int i = static_cast<int>(inteira.size()) - 1; i >= 0; --i) {
      const Peca& p = inteira[static_cast<size_t>(i)];
      if (!p.digito) continue;
      ++vistos;
      if (vistos == placeholders) {
        saida[i] = digitosInteiros.left(restante);
        restante = 0;
      } else if (restante > 0) {
        saida[i] = digitosInteiros.mid(restante - 1, 1);
        --restante;
      }
    }
    // Literals inside the digits are written only once a digit stands before them.
    bool algumDigito = false;
    bool antesDosDigitos = true;
    for (size_t i = 0; i < inteira.size(); ++i) {
      const Peca& p = inteira[i];
      if (p.digito) {
        antesDosDigitos = false;
        if (!saida[static_cast<int>(i)].isEmpty()) algumDigito = true;
        parteInteira += saida[static_cast<int>(i)];
      } else if (antesDosDigitos || algumDigito) {
        parteInteira += p.literal;
      } else {
        // Is there a placeholder after this literal? If not, it trails the number: keep it.
        bool depois = false;
        for (size_t k = i + 1; k < inteira.size(); ++k)
          if (inteira[k].digito) depois = true;
        if (!depois) parteInteira += p.literal;
      }
    }
  }

  QString parteFracao;
  int usados = 0;
  for (const Peca& p : fracao) {
    if (p.digito) {
      if (usados < digitosFracao.size()) parteFracao += digitosFracao.at(usados);
      ++usados;
    } else {
      parteFracao += p.literal;
    }
  }
  QString texto = parteInteira;
  if (!digitosFracao.isEmpty()) texto += QLatin1Char('.');
  texto += parteFracao;
  const bool zero = arredondado == 0;
  if (negativo && !zero) texto.prepend(QLatin1Char('-'));
  return texto;
}

}  // namespace labels
