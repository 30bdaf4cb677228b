#include "station/regras_estacao.h"

#include <QRegularExpression>
#include <cmath>

namespace station {

namespace {

// The digits of |valor| rounded half away from zero to `casas` decimals, as integer and fraction
// texts. Works on the decimal text of the value (12 places), so 2.0005 rounds up as written.
void arredondarTexto(double valor, int casas, QString& inteiro, QString& fracao) {
  QString s = QString::number(std::fabs(valor), 'f', 12);
  const int ponto = s.indexOf('.');
  QString i = s.left(ponto);
  QString f = s.mid(ponto + 1);
  const bool sobe = casas < f.size() && f[casas] >= '5';
  f = f.left(casas);
  QString digitos = i + f;
  if (sobe) {
    int k = digitos.size() - 1;
    while (k >= 0) {
      if (digitos[k] == '9') {
        digitos[k] = '0';
        --k;
      } else {
        digitos[k] = QChar(digitos[k].unicode() + 1);
        break;
      }
    }
    if (k < 0) digitos.prepend('1');
  }
  inteiro = digitos.left(digitos.size() - casas);
  fracao = digitos.right(casas);
  while (inteiro.size() > 1 && inteiro[0] == '0') inteiro.remove(0, 1);
  if (inteiro.isEmpty()) inteiro = QStringLiteral("0");
}

}  // namespace

double r3(double x) {
  QString i, f;
  arredondarTexto(x, 3, i, f);
  const double v = (i + '.' + f).toDouble();
  return x < 0 ? -v : v;
}

QString formatarNumero(double valor, const QString& mascara) {
  const int ponto = mascara.indexOf('.');
  const QString mi = ponto < 0 ? mascara : mascara.left(ponto);
  const QString md = ponto < 0 ? QString() : mascara.mid(ponto + 1);
  const int minInt = mi.count('0');
  const bool agrupa = mi.contains(',');
  const int decMin = md.count('0');
  const int decMax = md.count('0') + md.count('#');
  QString i, f;
  arredondarTexto(valor, decMax, i, f);
  while (f.size() > decMin && f.endsWith('0')) f.chop(1);
  if (i == QLatin1String("0") && minInt == 0) i.clear();
  while (i.size() < minInt) i.prepend('0');
  if (agrupa) {
    for (int k = i.size() - 3; k > 0; k -= 3) i.insert(k, ',');
  }
  QString r = i;
  if (!f.isEmpty()) r += '.' + f;
  const bool zero = !r.contains(QRegularExpression(QStringLiteral("[1-9]")));
  if (valor < 0 && !zero) r.prepend('-');
  return r;
}

QString textoPeso(double kg) { return formatarNumero(kg, QStringLiteral("###0.000")); }

std::optional<double> lerPeso(const QString& texto) {
  QString t = texto.trimmed();
  t.remove(',');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

QDate diaProducao(const QDate& hoje, const QString& horaInicioDia, const QString& horaTransacao) {
  if (horaInicioDia.trimmed().isEmpty()) return hoje;
  return horaTransacao < horaInicioDia ? hoje.addDays(-1) : hoje;
}

bool pareceEtiquetaPorcionado(const QString& texto) { return texto.startsWith('F'); }

std::optional<TEtiquetaPorcionado> lerEtiquetaPorcionado(const QString& texto) {
  static const QRegularExpression forma(QStringLiteral("^F(\\d{8})(\\d{6})(\\d{6})(\\d{3})(\\d{2})(\\d{2})(\\d{4})"));
  const auto m = forma.match(texto);
  if (!m.hasMatch()) return std::nullopt;
  const QDate data(m.captured(7).toInt(), m.captured(6).toInt(), m.captured(5).toInt());
  if (!data.isValid()) return std::nullopt;
  TEtiquetaPorcionado e;
  e.codigoProduto = m.captured(1).toLongLong();
  e.pesoBruto = m.captured(2).toDouble() / 1000.0;
  e.pesoLiquido = m.captured(3).toDouble() / 1000.0;
  e.quantidadePeca = m.captured(4).toInt();
  e.dataProducao = QDateTime(data, QTime(0, 0));
  return e;
}

std::optional<qint64> produtoEtiquetaInterna(const QString& digitos) {
  static const QRegularExpression forma(QStringLiteral("^\\d{22}$"));
  if (!forma.match(digitos).hasMatch()) return std::nullopt;
  return digitos.mid(10, 8).toLongLong();
}

ResultadoTara calcularTara(const EntradaTara& e) {
  ResultadoTara r;
  if (!e.produtoCarregado) return r;
  r.vUtilizaEmbalagemPlastica = e.utilizaEmbalagemPlastica;
  r.peso_embalagem_externa = e.pesoEmbalagem;
  r.tara_embalagem = e.taraEmbalagem;
  double d = 0;
  if (r.vUtilizaEmbalagemPlastica == 1) {
    r.peso_embalagem_agregado = e.pesoEmbalagemPlastica;
    r.taraAgregada = r.peso_embalagem_externa;
    d = r.peso_embalagem_externa - r.peso_embalagem_agregado;
  }
  const double base = e.taraEmbalagemPrg > 0 ? e.taraEmbalagemPrg : e.taraTotal;
  r.p_tara = base - d;
  if (e.classificacaoCarcaca) {
    r.p_pesoCarretilha = e.taraCarretilhaProduto > 0 ? e.taraCarretilhaProduto : e.taraCarretilhaParametro;
    if (e.utilizaGancheira)
      r.p_pesoGancheira = e.taraGancheiraProduto > 0 ? e.taraGancheiraProduto : e.taraGancheiraParametro;
  }
  r.p_tara = r.p_tara + r.p_pesoCarretilha + r.p_pesoGancheira + e.taraTotalRecipiente;
  return r;
}

TaraRecipiente calcularTaraRecipiente(bool recipienteEmUso, double pesoRecipiente, int varas, double taraVara) {
  TaraRecipiente t;
  if (!recipienteEmUso) return t;
  t.recipiente = pesoRecipiente;
  t.totalVara = varas * taraVara;
  t.total = t.totalVara + pesoRecipiente;
  return t;
}

bool dataDentroDaJanela(const QDate& data, const QDate& hoje, int dias) {
  return !(data < hoje.addDays(-dias) || data > hoje.addDays(dias));
}

bool FaixaPesoPadrao::contem(double peso) const {
  // Compared at the 3 decimals the weights have, so 9.8 - 0.2 equals 9.6 as typed.
  const double p = r3(peso);
  return p >= r3(minimo) && p <= r3(maximo);
}

FaixaPesoPadrao faixaPesoPadraoVariavel(double pesoLiquido, double variacaoMinima, double variacaoMaxima) {
  return {pesoLiquido - variacaoMinima, pesoLiquido + variacaoMaxima};
}

LimitesPeso limitesPeso(bool linhaTendal, double pesoBruto, double limiteMinimo, double limiteMaximo) {
  if (linhaTendal) return {pesoBruto * 0.9, pesoBruto * 1.9};
  return {limiteMinimo > 0 ? limiteMinimo : pesoBruto * 0.7, limiteMaximo > 0 ? limiteMaximo : pesoBruto * 1.7};
}

double taraEtiqueta(double p_tara, double carretilha, double gancheira, double embalagemAgregado, double taraAgregada) {
  return r3(r3(r3(r3(p_tara) - r3(carretilha)) - r3(gancheira)) - r3(embalagemAgregado)) + r3(taraAgregada);
}

double taraDaCaixa(const EstadoEstacao& e) {
  return taraEtiqueta(e.p_tara, e.p_pesoCarretilha, e.p_pesoGancheira, e.peso_embalagem_agregado, e.taraAgregada);
}

PesosEtiqueta pesosEtiqueta(const EstadoEstacao& e, bool retornoPorPeca, int pecas) {
  PesosEtiqueta p;
  const double t = taraDaCaixa(e);
  // The gross weight is the net weight and the tare the box is recorded with, as the entry and
  // the screen give it.
  if (retornoPorPeca && pecas > 1) {
    p.pesoLiquido = r3(e.Peso_Gravar / pecas);
    p.pesoBruto = r3(p.pesoLiquido + r3(t / pecas));
    p.tara = r3(t / pecas);
    p.taraEmbalagem = r3(e.tara_embalagem / pecas);
    p.taraCaixa = r3(e.peso_embalagem_externa / pecas);
    p.qtdPC = 1;
  } else {
    p.pesoLiquido = e.Peso_Gravar;
    p.pesoBruto = r3(e.Peso_Gravar + t);
    p.tara = t;
    p.taraEmbalagem = e.tara_embalagem;
    p.taraCaixa = e.peso_embalagem_externa;
    p.qtdPC = static_cast<int>(std::trunc(e.p_quantidade));
  }
  return p;
}

}  // namespace station
