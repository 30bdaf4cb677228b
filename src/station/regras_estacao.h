#pragma once
// Rules of the station that need no screen: number formats, the production day, the codes read
// in the product box, the tare arithmetic, the label-date window and the weight
// range of the variable standard weight.
#include "station/estado_estacao.h"

#include <QDate>
#include <QString>
#include <optional>

namespace station {

// x rounded half away from zero to 3 decimals.
double r3(double x);

// A number in a numeric mask of the forms: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal point, "," thousands grouping (the station shows "." as decimal
// and "," as thousands separator). Rounds half away from zero.
QString formatarNumero(double valor, const QString& mascara);
// The weight text of the displays ("###0.000").
QString textoPeso(double kg);
// A weight display read back as a number; nullopt when the text is not one.
std::optional<double> lerPeso(const QString& texto);

// The production day: yesterday while the server time ("HH24:MI") sorts before the start of the
// production day, else today; today without a start.
QDate diaProducao(const QDate& hoje, const QString& horaInicioDia, const QString& horaTransacao);

// A portioned-product label: "F", product (8 digits), gross g (6), net g (6), pieces (3), day,
// month, year of production. nullopt when the text does not have that form.
bool pareceEtiquetaPorcionado(const QString& texto);
std::optional<TEtiquetaPorcionado> lerEtiquetaPorcionado(const QString& texto);

// The product code of a 22-digit internal label (digits 11 to 18); nullopt for anything else.
std::optional<qint64> produtoEtiquetaInterna(const QString& digitos);

// Tare of a box.
struct EntradaTara {
  bool produtoCarregado = false;
  double utilizaEmbalagemPlastica = 0;
  double pesoEmbalagem = 0;            // PESO_EMBALAGEM of Q_Tara
  double pesoEmbalagemPlastica = 0;
  double taraEmbalagem = 0;            // tara_embalagem of Q_Tara
  double taraEmbalagemPrg = 0;         // tara_embalagem_prg of Q_Tara
  double taraTotal = 0;                // TARA_TOTAL of Q_Tara
  bool classificacaoCarcaca = false;   // tipo_classificacao "CCO"
  bool utilizaGancheira = false;
  double taraCarretilhaParametro = 0, taraCarretilhaProduto = 0;
  double taraGancheiraParametro = 0, taraGancheiraProduto = 0;
  double taraTotalRecipiente = 0;      // vTaraTotalRecipiente
};
struct ResultadoTara {
  double p_tara = 0;
  double peso_embalagem_externa = 0;
  double tara_embalagem = 0;
  double vUtilizaEmbalagemPlastica = 0;
  double peso_embalagem_agregado = 0;
  double taraAgregada = 0;
  double p_pesoCarretilha = 0;
  double p_pesoGancheira = 0;
};
ResultadoTara calcularTara(const EntradaTara& e);

// Container and rods.
struct TaraRecipiente {
  double recipiente = 0;   // container weight
  double totalVara = 0;    // rods x rod tare
  double total = 0;        // both
};
TaraRecipiente calcularTaraRecipiente(bool recipienteEmUso, double pesoRecipiente, int varas, double taraVara);

// The label-date window around today of `dias` days.
bool dataDentroDaJanela(const QDate& data, const QDate& hoje, int dias);

// The net-weight range of a variable standard weight.
struct FaixaPesoPadrao {
  double minimo = 0;
  double maximo = 0;
  bool contem(double peso) const;
};
FaixaPesoPadrao faixaPesoPadraoVariavel(double pesoLiquido, double variacaoMinima, double variacaoMaxima);

// The weight limits of a product for acceptance.
struct LimitesPeso {
  double minimo = 0;
  double maximo = 0;
};
LimitesPeso limitesPeso(bool linhaTendal, double pesoBruto, double limiteMinimo, double limiteMaximo);

// The weights of the label record.
struct PesosEtiqueta {
  double pesoLiquido = 0;
  double pesoBruto = 0;
  double tara = 0;
  double taraEmbalagem = 0;
  double taraCaixa = 0;
  int qtdPC = 0;
};
// The tare a box is recorded and printed with: the scale's tare without the trolley and the hook
// (they go back to the line), with the plastic packaging weight swapped for the box it replaces.
double taraEtiqueta(double p_tara, double carretilha, double gancheira, double embalagemAgregado, double taraAgregada);
// The same for the station's tare fields as they stand.
double taraDaCaixa(const EstadoEstacao& e);
PesosEtiqueta pesosEtiqueta(const EstadoEstacao& e, bool retornoPorPeca, int pecas);

}  // namespace station
