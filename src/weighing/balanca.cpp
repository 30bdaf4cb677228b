/*
 * Decodes the weight and its stability from a configurable frame layout, and cuts such frames out
 * of a TCP character stream. processarString checks the frame length, the weight field and the
 * stability mark before it touches the equal-reading count, then stores the result as the previous
 * reading for the next frame. geraStringLeitura keeps its own buffer and does not decode what it
 * returns.
 */
#include "weighing/balanca.h"

#include "weighing/texto_numerico.h"

#include <QVarLengthArray>
#include <climits>
#include <cmath>

namespace weighing {

namespace {

using Campo = QVarLengthArray<QChar, 32>;

// Only one occurrence goes, so a field with repeated separators still holds one when lerPeso
// checks it and is rejected.
void removerPrimeiro(Campo& campo, QChar c) {
  for (qsizetype i = 0; i < campo.size(); ++i)
    if (campo[i] == c) {
      campo.remove(i);
      return;
    }
}

bool ehDigito(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

}  // namespace

TBalanca::TBalanca() = default;

void TBalanca::reiniciarLeituras() {
  FPeso = FPesoAnterior = 0;
  FPesoEstavel = FPesoEstavelAnterior = false;
  FStringProcessada = false;
  QuantidadeVezesPesoVerificado = 0;
}

bool TBalanca::marcaReconhecida(QStringView frame) const {
  if (FUtilizaEstabilizacaoBalanca != 1 || FCaracterPesoEstavel.size() != 1 || FCaracterPesoOscilante.size() != 1)
    return true;
  // This position is 1-based and counts carriage returns and line feeds, unlike the weight
  // position in lerPeso.
  const qsizetype p = FPosicaoCaracterEstabilizacao;
  if (p < 1 || p > frame.size()) return false;
  return frame[p - 1] == FCaracterPesoEstavel[0] || frame[p - 1] == FCaracterPesoOscilante[0];
}

double TBalanca::fatorDecimais() const { return std::pow(10.0, FCasasDecimaisPeso); }

std::optional<double> TBalanca::lerPeso(QStringView frame) const {
  // The weight field is taken from the frame without its carriage returns and line feeds.
  Campo campo;
  const qsizetype inicio = std::max<qsizetype>(FPosicaoInicioPeso, 1);
  // With start 3 and length 6 the field covers positions 3 to 8, and fim is 9.
  const qsizetype fim = FTamanhoPeso > 0 ? inicio + FTamanhoPeso : inicio;   // exclusive
  qsizetype pos = 0;
  for (QChar c : frame) {
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) continue;
    ++pos;
    if (pos >= fim) break;
    if (pos >= inicio) campo.append(c);
  }
  // A frame cut short is no reading, whatever its first characters say.
  if (FTamanhoPeso > 0 && campo.size() < FTamanhoPeso) return std::nullopt;
  // The separator is dropped because the scaling comes from FCasasDecimaisPeso alone: with 2
  // decimals, "012,50" becomes 01250 and then 12.5.
  removerPrimeiro(campo, QLatin1Char(','));
  removerPrimeiro(campo, QLatin1Char('.'));

  // The field is a number when its digits equal the field without one more "." and without
  // spaces: only digits, spaces and at most one "." remain.
  Campo verificacao = campo;
  removerPrimeiro(verificacao, QLatin1Char('.'));
  qsizetype digitos = 0;
  for (QChar c : campo)
    if (ehDigito(c)) ++digitos;
  qsizetype k = 0;
  for (QChar c : verificacao) {
    if (c == QLatin1Char(' ')) continue;
    if (!ehDigito(c)) return std::nullopt;
    ++k;
  }
  if (k != digitos) return std::nullopt;

  const auto valor = converterNumero(QStringView(campo.constData(), campo.size()));
  if (!valor) return std::nullopt;
  const double peso = *valor / fatorDecimais();
  // A decimals setting far below zero makes the factor 0, and the division then gives infinity or
  // NaN.
  if (!std::isfinite(peso)) return std::nullopt;
  return peso;
}

double TBalanca::extrairPeso(QStringView frame) const { return lerPeso(frame).value_or(FPesoAnterior); }

QString TBalanca::extrairCaracterEstabilidade(QStringView frame) const {
  const qsizetype p = FPosicaoCaracterEstabilizacao;
  if (p < 1 || p > frame.size()) return {};
  return frame.mid(p - 1, 1).toString();
}

void TBalanca::processarString(QStringView stringBalanca) {
  FStringProcessada = false;
  QStringView frame = stringBalanca;
  // An overlong frame is cut to its first FTamanhoBuffer characters; a short one is rejected. A
  // setting of 0 turns both length checks off.
  if (FTamanhoBuffer >= 1 && frame.size() > FTamanhoBuffer) frame = frame.left(FTamanhoBuffer);
  if (FTamanhoBuffer > 0 && frame.size() < FTamanhoBuffer) {
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
    return;
  }

  const std::optional<double> peso = lerPeso(frame);
  if (!peso || !marcaReconhecida(frame)) {
    // A rejected weight field is no reading: the previous weight keeps its stability and the
    // equal-reading count is not advanced by it.
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
    return;
  }
  FPeso = *peso;
  // Exact comparison works because equal digits divided by the same factor give the same double.
  // The first reading of a new weight counts 0, so with FQuantidadeVerificacoesPeso = 3 the fourth
  // equal reading is the first stable one.
  if (FPeso == FPesoAnterior) {
    if (QuantidadeVezesPesoVerificado < INT_MAX) ++QuantidadeVezesPesoVerificado;
  } else {
    QuantidadeVezesPesoVerificado = 0;
  }

  bool estavel = false;
  const qsizetype p = FPosicaoCaracterEstabilizacao;
  const bool caracterEstavel = FCaracterPesoEstavel.size() == 1 && p >= 1 && p <= frame.size() &&
                               frame[p - 1] == FCaracterPesoEstavel[0];
  if (FUtilizaEstabilizacaoBalanca == 1 && caracterEstavel)
    estavel = true;
  else
    estavel = FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso;
  // Without this line a required count of 0 would make every reading stable, since 0 >= 0 holds.
  if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0) estavel = false;
  // Comes last so that it overrides both the mark and the count.
  if (FUtilizaProtocoloPrt1) estavel = true;

  FPesoEstavel = estavel;
  // The previous values change only for an accepted frame, so a run of equal readings survives
  // rejected frames in between.
  FPesoAnterior = FPeso;
  FPesoEstavelAnterior = FPesoEstavel;
  FStringProcessada = true;
}

int TBalanca::tamanhoQuadroTcp() const { return FTamanhoBuffer > 0 ? FTamanhoBuffer : kTamanhoQuadroTcpPadrao; }

QString TBalanca::geraStringLeitura(QStringView recebido) {
  const qsizetype b = tamanhoQuadroTcp();
  FStringSerial.append(recebido);
  QString resultado;
  if (FStringSerial.size() >= b) {
    qsizetype a = -1;
    for (qsizetype i = 0; i < FStringSerial.size(); ++i)
      if (FStringSerial[i].unicode() == FCaracterInicioString) {
        a = i;
        break;
      }
    if (a >= 0) {
      // The start character is not part of the b characters, so a 25-character frame needs 26 in
      // the buffer. Until then the text before the start character is dropped and the rest waits.
      if (FStringSerial.size() - a - 1 < b) {
        FStringSerial.remove(0, a);
      } else {
        resultado = FStringSerial.mid(a + 1, b);
        // One call returns at most one frame; characters after it stay buffered for the next call.
        FStringSerial.remove(0, a + 1 + b);
      }
    }
  }
  // Keeps the newest characters, so a stream without a start character cannot grow the buffer
  // without end.
  if (FStringSerial.size() > kLimiteBufferTcp) FStringSerial.remove(0, FStringSerial.size() - kLimiteBufferTcp);
  return resultado;
}

}  // namespace weighing
