#pragma once
// The workstation's peripheral parameters: one record per scale item of the station, loaded
// from PARAMETRO_BALANCA (station), PARAMETRO_BALANCA_ITEM (scale item) and BALANCA (model).
// The default member values are those of a station without a row.
#include <QString>
#include <optional>

namespace weighing {

enum class TParidadePeriferico { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum class TControleFluxo { cfNenhum, cfHardware, cfSoftware };

struct TParametrizacaoPeriferico {
  bool Parametrizado = false;
  bool ArmazenaBuffer = false;
  QString Balanca;
  QString TipoRotinaBalanca;
  QString PortaComunicacao;
  qint32 TempoEspera = 0;                 // milliseconds
  QString CaracterEstab;                  // one character
  QString CaracterOsc;                    // one character
  QString MascaraStringPeso;
  qint32 UtilizaEstabilizacaoBalanca = 1;
  qint32 UtilizaEstabilizacaoBalancao = 1;
  qint32 TamanhoBuffer = 0;
  qint32 TamanhoString = 0;
  qint32 NumeroDecimais = 0;
  qint32 CaracterInicio = 0;              // character code
  qint32 CaracterFim = 0;                 // character code
  qint32 PosicoesInicioPeso = 0;          // 1-based
  qint32 PosicoesInicioEstab = 0;         // 1-based
  qint32 QuantidadeVerificacaoPeso = 0;
  double VariacaoVerificacaoPeso = 0;
  qint32 BitsSegundos = 0;
  qint32 BitsDados = 0;
  double BitsParada = 0;
  TParidadePeriferico Paridade = TParidadePeriferico::ppNenhum;
  TControleFluxo ControleFluxo = TControleFluxo::cfNenhum;
  qint32 IntervaloPeso = 0;
  QString PortaComunicacaoLeitor;
  QString TipoLeitor;                     // "S" = serial reader
  QString StringInicioLeitor;
  QString StringFimLeitor;
  qint32 BitsSegundosLeitor = 0;
  qint32 BitsDadosLeitor = 0;
  double BitsParadaLeitor = 0;
  TParidadePeriferico ParidadeLeitor = TParidadePeriferico::ppNenhum;
  TControleFluxo ControleFluxoLeitor = TControleFluxo::cfNenhum;
  qint32 EnviarFeedBackLeitorSerial = 0;
  qint32 FormaEnvioPeso = 0;
  qint32 PosicaoInicioIndicadorPesagem = 0;
  qint32 TamanhoIndicadorPesagem = 0;
  qint32 AtivaLeitor2 = 0;
  QString PortaComunicacaoLeitor2;
  QString TipoLeitor2;
  QString StringInicioLeitor2;
  QString StringFimLeitor2;
  qint32 BitsSegundosLeitor2 = 0;
  qint32 BitsDadosLeitor2 = 0;
  double BitsParadaLeitor2 = 0;
  TParidadePeriferico ParidadeLeitor2 = TParidadePeriferico::ppNenhum;
  TControleFluxo ControleFluxoLeitor2 = TControleFluxo::cfNenhum;
  qint32 EnviarFeedBackLeitorSerial2 = 0;
  QString PortaComunicacaoLeitorPH;
  QString TipoLeitorPH;
  qint32 BitsSegundosLeitorPH = 0;
  qint32 BitsDadosLeitorPH = 0;
  double BitsParadaLeitorPH = 0;
  TParidadePeriferico ParidadeLeitorPH = TParidadePeriferico::ppNenhum;
  TControleFluxo ControleFluxoLeitorPH = TControleFluxo::cfNenhum;
  qint32 TerminalPossuiLeitorPH = 0;
  QString StringInicioLeitorPH;
  QString StringFimLeitorPH;
  qint32 TamanhoMedicaoPH = 0;
  qint32 PosicaoInicioMedicaoPH = 0;
  qint32 NumeroDecimaisMedicaoPH = 0;
  bool UsaSpoolImpressaoEtiqueta = false;
  qint32 TerminalSemPortaSerial = 0;      // non-zero = station without serial peripherals
  qint32 utilizaRFID = 0;
  bool EquipClasConfirmacaoAuto = false;
  QString EquipClasCarcIniStr;
  QString EquipClasCarcFimStr;
  QString EquipClasPortaComunicacao;
  qint32 EquipClasBitsSegundos = 0;
  qint32 EquipClasBitsDados = 0;
  double EquipClasBitsParada = 0;
  TParidadePeriferico EquipClasParidade = TParidadePeriferico::ppNenhum;
  TControleFluxo EquipClasControleFluxo = TControleFluxo::cfNenhum;
  qint16 PosicaoInicialToucinho = 0;
  qint16 TamanhoToucinho = 0;
  qint16 PosicaoInicialLombo = 0;
  qint16 TamanhoLombo = 0;
  qint16 PosicaoCarneMagra = 0;
  qint16 TamanhoCarneMagra = 0;
  qint16 ComandoLeituraPrix = 0;          // character code of the on-demand read command
  qint16 protocoloBalancaPrix = 0;        // 1 = on-demand capture
  qint16 trocarProdBalancaZerada = 0;
  qint16 protocoloCapturaPeso = 0;
  QString portaImpressora1;
  QString portaImpressora2;
  QString balancaComunicacao;             // "S" serial, "I" TCP/IP
  QString balancaIP;
  qint16 balancaIpPorta = 0;
  qint16 terminalDIF = 0;
  qint16 detectar_porta_serial = 0;       // 1 = detect the COM port
  std::optional<qint64> id_parametro_balanca_item = 0;   // empty when the column is null
  std::optional<qint64> id_parametro_balanca = 0;
};

// The record of a station without a row: every field at its default (the stabilisation
// switches at 1, everything else empty, zero or false).
TParametrizacaoPeriferico parametrizacaoSemLinha();

// Text rules of the loader.
QString maiusculas(const QString& text);            // upper case, accents included
QString primeiroCaractere(const QString& text);     // first character, or empty
// Parity and flow texts are upper-cased before comparison; "ÍMPAR" carries its accent.
TParidadePeriferico paridadeDoTexto(const QString& text);
TControleFluxo controleFluxoDoTexto(const QString& text);

}  // namespace weighing
