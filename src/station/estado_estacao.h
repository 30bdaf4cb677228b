#pragma once
// The working state of the station screen: operation mode, workflow flags, the product and order
// being produced, the weighing cycle, the tares and the values of the box being issued. One
// instance lives in the screen; every workflow class reads and changes it.
#include "labels/etiqueta.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace station {

// A portioned-product label read in the product box.
struct TEtiquetaPorcionado {
  qint64 codigoProduto = 0;
  double pesoBruto = 0;     // kg
  double pesoLiquido = 0;   // kg
  int quantidadePeca = 0;
  QDateTime dataProducao;
};

struct EstadoEstacao {
  // Operation and workflow in progress.
  QString Operacao = QStringLiteral("PR");
  QString Origem;                     // P, M, T, E, I
  bool producao = false;
  bool segunda_via = false;
  bool reclassifica = false;
  bool ultima_etiqueta = false;
  bool Estorno = false;
  bool layout_padrao = true;
  double layout_impressao = 0;        // layout chosen by a workflow when layout_padrao is false

  // Weighing cycle.
  bool pesagemAtiva = false;
  bool parametrizado = false;         // the workstation has serial or network peripherals
  int replicar = 0;                   // "Múltiplas Etiquetas" checked
  bool Nova_Pesagem = false;
  double ligou = 0;
  double nPeso = 0;
  double nPeso1 = 0, nPeso2 = 0, nPeso3 = 0, npeso4 = 0;
  qint32 contador = 0, contador1 = 0, contador2 = 0;
  double Peso_Gravar = 0;
  bool validaPesoMinimoMaximo = false;
  double loteSobra = 0;
  double vPesoPadraoReal = 0;

  // Movement and parameters.
  double tipo_movimento = 0;
  QString v_especieMovimento;
  QString v_especieReprocessamento;
  QString v_especieReclassificacao;
  bool vHabilitado_UE = false;
  QString vEmpresaEtiqueta;
  QString nomeTerminal;
  QVariant utiliza_rendimento;
  bool v_permite_data_abate_impres_etq = false;
  double generica = 1;
  int idioma = 0;

  // Flags cleared on every reset.
  bool verifica_tara = false;
  bool multiplas_etiquetas = false;
  bool utilizaControlePC = false;
  bool DataProducaoDataAbate = false;
  bool leituraEtiquetaPorcionado = false;
  bool vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
  QString numero_caixa;

  // Product and order being produced.
  QString codigo_produto_new;
  QString codigo_produto_old;
  QString codigo_produto_new_pecas;
  QString codigo_produto_old_pecas;
  QString id_item_tabela_pcp_new;
  QString id_item_tabela_pcp_old;
  QString id_tabela_pcp_new;
  QString id_tabela_pcp_old;
  double vIdTabelaPcP = -1;
  bool data_etiqueta_informada_op = false;
  QString codigoEAN13Lido;
  QString codigoEAN13LidoOld;
  QString codigoProtudoEtiquetaInterna;
  QString codigoProtudoEtiquetaInternaOLD;
  bool v_lerQRCODE = false;
  bool v_utilizaQRCODE = false;
  TEtiquetaPorcionado etiquetaPorcionado;
  bool vUtilizaPrePesagem = false;
  bool vProdutoExigeLeituraEtiqueta = false;
  double peso_maximo = 0;
  double peso_minimo = 0;
  double idioma_padrao = 0;
  QVariant data_producao;
  QDate p_data;
  bool AbortaProcesso = true;
  quint16 teclaPressionada = 0;
  QString textoLinhaAnterior;         // line text remembered at the previous line change
  bool permite_alterar_data_impressa = false;

  // Internal labels confirmed for the box (filled by the internal-label conference).
  QList<labels::TEtiquetaInterna> etiquetasInternasLidas;
  QString produtoPrimeiraEtiquetaInterna;

  // Pre-label in force.
  double vPreEtiquetasID = 0;
  QString vPreEtiquetasEtiqueta;
  double vPreEtiquetasQtdePecas = 0;
  bool gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
  int qtdePecaLoteOld = 0;
  QString ultimoCodigoLido;
  QString ultimoCodigoLidoLeitor;

  // Production lot in force.
  double parametro_lote = 0;
  QString operacao_lote;
  bool valida_qtde_peca = false;
  double peso_minimo_lote = 0;
  double peso_maximo_lote = 0;
  bool controla_prateleira = false;
  QString tipo_prateleira;
  double nId_Pallet = 0;
  int habilita_botao = 0;

  // Tares (kg).
  double p_tara = 0;
  double peso_embalagem_externa = 0;
  double tara_embalagem = 0;
  double vUtilizaEmbalagemPlastica = 0;
  double peso_embalagem_agregado = 0;
  double taraAgregada = 0;
  double p_pesoCarretilha = 0;
  double p_pesoGancheira = 0;
  double vtaraVara = 0;
  double vTaraTotalVara = 0;
  double vTaraTotalRecipiente = 0;
  QVariant p_qtd_pc;                  // pieces bound in the tare query; kept while the box is disabled

  // Weigh-and-print pass.
  bool validou = false;
  double p_quantidade = 0;
  double peso_bruto_repl = 0, peso_liq_repl = 0, tara_repl = 0;
  QString clausula_in;
  bool vContinuar = false;
};

}  // namespace station
