#pragma once
// A valid box of the demo plant's deboning line (order 1, item 11, product 1001, lot 2401, four
// pieces of 18.5 kg net), printed with the demo field-table layout 1 at `porta` on the workstation
// DEMO-STATION, produced on `dia`; the label job numbers it. Every check that the demo data
// passes is on (pieces and weight within the item's limits, tare, expiry date). Header only: the
// programs that use it link saida_core.
#include "labels/etiqueta.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace testing_support {

inline labels::TEtiqueta etiquetaDemo(const QString& porta, const QDate& dia) {
  labels::TEtiqueta e;
  e.geraLoteEntrada = true;
  e.validaTesteira = true;
  e.imprimeTesteira = true;
  e.qtdEtiquetas = 1;
  e.origemProcessoLinha = QStringLiteral("D");
  e.operacaoProcessoTela = QStringLiteral("PR");
  e.sequencialProduto = 1;
  e.codigoProduto = QStringLiteral("1001");
  e.unidadeMedidaProduto = QStringLiteral("P");
  e.portaImpressora = porta;
  e.qtdPC = 4;
  e.validaQtdMinima = e.validaQtdMaxima = true;
  e.qtdPcMinima = 3;
  e.qtdPcMaxima = 5;
  e.validaTara = true;
  e.tara = 0.95L;
  e.taraEmbalagem = 0.15L;
  e.taraCaixa = 0.8L;
  e.validaPeso = true;
  e.pesoLiquido = 18.5L;
  e.pesoBruto = 19.45L;
  e.validaPesoMinimoMaximo = true;
  e.pesoMinimo = 10;
  e.pesoMaximo = 30;
  const QDateTime hoje(dia, QTime(0, 0));
  e.dataProducao = hoje;
  e.dataImpressa = hoje;
  e.dataValidade = hoje.addDays(60);
  e.validarDataValidade = true;
  e.producao = 1;
  e.tipoMovimento = 10;
  e.especieMovimento = QStringLiteral("PRD");
  e.codigoSif = QStringLiteral("1234");
  e.numeroLote = 2401;
  e.idParametroLote = 1;
  e.tipoEmbalagem = 1;
  e.idTabelaPcp = 1;
  e.idItemTabelaPcp = 11;
  e.idIdioma = 1;
  e.idLinhaProducao = 101;
  e.codigoEmpresa = 1;
  e.idLayoutImpressao = 1;
  e.imprimeCodigoFabricaCodBar = true;
  e.codigoFabricaCodBar = QStringLiteral("007");
  e.nomeTerminal = QStringLiteral("DEMO-STATION");
  return e;
}

}  // namespace testing_support
