#include "weighing/carregar_parametrizacao.h"

#include "platform/db/database.h"
#include "platform/db/query.h"

#include <cmath>
#include <utility>

namespace weighing {

namespace {

// The loader's columns: the alias each field is read by and the expression it is selected as.
// "NVL(PBI.x, P.x)" is the item's value, or the station's when the item's is null.
const std::pair<const char*, const char*> kColunas[] = {
    {"ARMAZENA_BUFFER", "NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER)"},
    {"BALANCA", "NVL(B.NOME_MODELO_BALANCA, P.BALANCA)"},
    {"ROTINA", "NVL(B.ROTINA, 'G')"},
    {"PORTA", "NVL(PBI.PORTA, P.PORTA)"},
    {"SLEEP", "NVL(PBI.SLEEP, P.SLEEP)"},
    {"CARACTER_ESTAB", "NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB)"},
    {"CARACTER_ZERADA", "NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA)"},
    {"MASCARA_STRING_PESO", "NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO)"},
    {"UTILIZA_ESTABILIZACAO_BALANCA", "NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA)"},
    {"UTILIZA_ESTABILIZACAO_BALANCAO", "P.UTILIZA_ESTABILIZACAO_BALANCAO"},
    {"TAMANHO_BUFFER", "NVL(PBI.TAMANHO_BUFFER, 0)"},
    {"TAMANHO_STRING", "NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING)"},
    {"NUMERO_DECIMAIS", "NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS)"},
    {"INICIO_STRING", "NVL(PBI.INICIO_STRING, P.INICIO_STRING)"},
    {"FIM_STRING", "NVL(PBI.FIM_STRING, P.FIM_STRING)"},
    {"POSICOES_PESO", "NVL(PBI.POSICOES_PESO, P.POSICOES_PESO)"},
    {"POSICOES_ESTAB", "NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB)"},
    {"QUANTIDADE_VERIFICACAO_PESO", "NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO)"},
    {"VARIACAO_VERIFICACAO_PESO", "NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO)"},
    {"BITS_SEGUNDOS", "NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS)"},
    {"BITS_DADOS", "NVL(PBI.BITS_DADOS, P.BITS_DADOS)"},
    {"BITS_PARADA", "NVL(PBI.BITS_PARADA, P.BITS_PARADA)"},
    {"PARIDADE", "NVL(PBI.PARIDADE, P.PARIDADE)"},
    {"CONTROLE_FLUXO", "NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO)"},
    {"INTERVALO_PESO", "NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO)"},
    {"PORTA_LEITOR", "P.PORTA_LEITOR"},
    {"TIPO_LEITOR", "P.TIPO_LEITOR"},
    {"STRING_INICIO_LEITOR", "P.STRING_INICIO_LEITOR"},
    {"STRING_FIM_LEITOR", "P.STRING_FIM_LEITOR"},
    {"BITS_SEGUNDOS_LEITOR", "P.BITS_SEGUNDOS_LEITOR"},
    {"BITS_DADOS_LEITOR", "P.BITS_DADOS_LEITOR"},
    {"BITS_PARADA_LEITOR", "P.BITS_PARADA_LEITOR"},
    {"PARIDADE_LEITOR", "P.PARIDADE_LEITOR"},
    {"CONTROLE_FLUXO_LEITOR", "P.CONTROLE_FLUXO_LEITOR"},
    {"ENVIAR_FEEDBACK_LEITOR_SERIAL", "P.ENVIAR_FEEDBACK_LEITOR_SERIAL"},
    {"FORMA_ENVIO_PESO", "NVL(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO)"},
    {"POSICAO_INICIO_SEQ_PESAGEM", "NVL(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM)"},
    {"TAMANHO_SEQ_PESAGEM", "NVL(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM)"},
    {"ATIVA_LEITOR_2", "P.ATIVA_LEITOR_2"},
    {"PORTA_LEITOR_2", "P.PORTA_LEITOR_2"},
    {"TIPO_LEITOR_2", "P.TIPO_LEITOR_2"},
    {"STRING_INICIO_LEITOR_2", "P.STRING_INICIO_LEITOR_2"},
    {"STRING_FIM_LEITOR_2", "P.STRING_FIM_LEITOR_2"},
    {"BITS_SEGUNDOS_LEITOR_2", "P.BITS_SEGUNDOS_LEITOR_2"},
    {"BITS_DADOS_LEITOR_2", "P.BITS_DADOS_LEITOR_2"},
    {"BITS_PARADA_LEITOR_2", "P.BITS_PARADA_LEITOR_2"},
    {"PARIDADE_LEITOR_2", "P.PARIDADE_LEITOR_2"},
    {"CONTROLE_FLUXO_LEITOR_2", "P.CONTROLE_FLUXO_LEITOR_2"},
    {"ENV_FEEDBACK_LEITOR_SERIAL_2", "P.ENV_FEEDBACK_LEITOR_SERIAL_2"},
    {"PORTA_LEITOR_PH", "P.PORTA_LEITOR_PH"},
    {"TIPO_LEITOR_PH", "P.TIPO_LEITOR_PH"},
    {"BITS_SEGUNDOS_LEITOR_PH", "P.BITS_SEGUNDOS_LEITOR_PH"},
    {"BITS_DADOS_LEITOR_PH", "P.BITS_DADOS_LEITOR_PH"},
    {"BITS_PARADA_LEITOR_PH", "P.BITS_PARADA_LEITOR_PH"},
    {"PARIDADE_LEITOR_PH", "P.PARIDADE_LEITOR_PH"},
    {"CONTROLE_FLUXO_LEITOR_PH", "P.CONTROLE_FLUXO_LEITOR_PH"},
    {"UTILIZA_LEITOR_PH", "P.UTILIZA_LEITOR_PH"},
    {"STRING_INICIO_LEITOR_PH", "P.STRING_INICIO_LEITOR_PH"},
    {"STRING_FIM_LEITOR_PH", "P.STRING_FIM_LEITOR_PH"},
    {"TAMANHO_MEDICAO_PH", "P.TAMANHO_MEDICAO_PH"},
    {"POSICAO_INICIO_MEDICAO_PH", "P.POSICAO_INICIO_MEDICAO_PH"},
    {"NUMERO_DECIMAIS_MEDICAO_PH", "P.NUMERO_DECIMAIS_MEDICAO_PH"},
    {"USA_SPOOL_IMPRESSAO_ETIQUETA", "P.USA_SPOOL_IMPRESSAO_ETIQUETA"},
    {"TERMINAL_SEM_PORTA_SERIAL", "P.TERMINAL_SEM_PORTA_SERIAL"},
    {"UTILIZA_RFID", "P.UTILIZA_RFID"},
    {"EQUIP_CLAS_CONFIRMACAO_AUTO", "P.EQUIP_CLAS_CONFIRMACAO_AUTO"},
    {"EQUIP_CLAS_CARC_INI_STR", "P.EQUIP_CLAS_CARC_INI_STR"},
    {"EQUIP_CLAS_CARC_FIM_STR", "P.EQUIP_CLAS_CARC_FIM_STR"},
    {"EQUIP_CLAS_PORTA", "P.EQUIP_CLAS_PORTA"},
    {"EQUIP_CLAS_BITS_SEGUNDOS", "P.EQUIP_CLAS_BITS_SEGUNDOS"},
    {"EQUIP_CLAS_BITS_DADOS", "P.EQUIP_CLAS_BITS_DADOS"},
    {"EQUIP_CLAS_BITS_PARADA", "P.EQUIP_CLAS_BITS_PARADA"},
    {"EQUIP_CLAS_PARIDADE", "P.EQUIP_CLAS_PARIDADE"},
    {"EQUIP_CLAS_CONTROLE_FLUXO", "P.EQUIP_CLAS_CONTROLE_FLUXO"},
    {"EQUIP_CLAS_INICIO_TOUCINHO", "P.EQUIP_CLAS_INICIO_TOUCINHO"},
    {"EQUIP_CLAS_TAMANHO_TOUCINHO", "P.EQUIP_CLAS_TAMANHO_TOUCINHO"},
    {"EQUIP_CLAS_INICIO_LOMBO", "P.EQUIP_CLAS_INICIO_LOMBO"},
    {"EQUIP_CLAS_TAMANHO_LOMBO", "P.EQUIP_CLAS_TAMANHO_LOMBO"},
    {"EQUIP_CLAS_INICIO_PCM", "P.EQUIP_CLAS_INICIO_PCM"},
    {"EQUIP_CLAS_TAMANHO_PCM", "P.EQUIP_CLAS_TAMANHO_PCM"},
    {"COMANDO_LEITURA_BALANCA", "PBI.COMANDO_LEITURA_BALANCA"},
    {"PROTOCOLO_CAPTURA_PESO", "PBI.PROTOCOLO_CAPTURA_PESO"},
    {"TROCAR_PROD_BALANCA_ZERADA", "P.TROCAR_PROD_BALANCA_ZERADA"},
    {"PORTA_IMPRESSORA_1", "P.PORTA_IMPRESSORA_1"},
    {"PORTA_IMPRESSORA_2", "P.PORTA_IMPRESSORA_2"},
    {"COMUNICACAO", "PBI.COMUNICACAO"},
    {"IP", "PBI.IP"},
    {"IP_PORTA", "PBI.IP_PORTA"},
    {"TERMINAL_DIF", "P.TERMINAL_DIF"},
    {"DETECTAR_PORTA_SERIAL", "PBI.DETECTAR_PORTA_SERIAL"},
    {"ID_PARAMETRO_BALANCA_ITEM", "PBI.ID_PARAMETRO_BALANCA_ITEM"},
    {"ID_PARAMETRO_BALANCA", "P.ID_PARAMETRO_BALANCA"},
};

// Readers of one field of the current row.
class Linha {
 public:
  explicit Linha(const db::Query& q) : q_(q) {}

  QString texto(const char* coluna) const { return q_.fieldByName(QLatin1String(coluna)).asString(); }
  QString maiusculo(const char* coluna) const { return maiusculas(texto(coluna)); }
  QString caractere(const char* coluna) const { return primeiroCaractere(texto(coluna)); }
  double real(const char* coluna) const { return q_.fieldByName(QLatin1String(coluna)).asFloat(); }
  qint64 inteiro(const char* coluna) const {
    const QVariant v = q_.fieldByName(QLatin1String(coluna)).value();
    if (db::isNull(v)) return 0;
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::ULongLong: return v.toLongLong();
      default: return lidoComoInteiro(db::toFloat(v));
    }
  }
  qint32 int32(const char* coluna) const { return static_cast<qint32>(inteiro(coluna)); }
  qint16 int16(const char* coluna) const { return static_cast<qint16>(inteiro(coluna)); }
  bool um(const char* coluna) const { return inteiro(coluna) == 1; }
  std::optional<qint64> anulavel(const char* coluna) const {
    if (q_.fieldByName(QLatin1String(coluna)).isNull()) return std::nullopt;
    return inteiro(coluna);
  }
  TParidadePeriferico paridade(const char* coluna) const { return paridadeDoTexto(texto(coluna)); }
  TControleFluxo fluxo(const char* coluna) const { return controleFluxoDoTexto(texto(coluna)); }

 private:
  const db::Query& q_;
};

}  // namespace

qint64 lidoComoInteiro(double valor) {
  if (!std::isfinite(valor)) return 0;
  // nearbyint rounds in the default mode: to nearest, halves to even.
  return static_cast<qint64>(std::nearbyint(valor));
}

QStringList sqlParametrizacaoPeriferico(bool itemInformado) {
  QStringList sql{QStringLiteral("SELECT /*ROTINASBALANCA*/")};
  const int total = static_cast<int>(std::size(kColunas));
  for (int i = 0; i < total; ++i)
    sql << QStringLiteral("       %1 %2%3")
               .arg(QLatin1String(kColunas[i].second), QLatin1String(kColunas[i].first),
                    i + 1 < total ? QStringLiteral(",") : QString());
  sql << QStringLiteral("  FROM ZENTA_PCP.PARAMETRO_BALANCA P")
      << QStringLiteral("  LEFT JOIN ZENTA_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA")
      << QStringLiteral("  LEFT JOIN ZENTA_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA")
      << QStringLiteral(" WHERE P.ESTACAO = :NOME_ESTACAO")
      << QStringLiteral("   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
  if (itemInformado)
    sql << QStringLiteral("   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA");
  else
    sql << QStringLiteral("   AND NVL(PBI.PADRAO, 1) = 1")
        << QStringLiteral("   AND :ITEM_BALANCA = :ITEM_BALANCA");
  return sql;
}

TParametrizacaoPeriferico parametrizacaoDaLinha(const db::Query& query) {
  const Linha l(query);
  TParametrizacaoPeriferico p = parametrizacaoSemLinha();
  p.Parametrizado = true;
  p.ArmazenaBuffer = l.um("ARMAZENA_BUFFER");
  p.Balanca = l.maiusculo("BALANCA");
  p.TipoRotinaBalanca = l.maiusculo("ROTINA");
  p.PortaComunicacao = l.maiusculo("PORTA");
  p.TempoEspera = l.int32("SLEEP");
  p.CaracterEstab = l.caractere("CARACTER_ESTAB");
  p.CaracterOsc = l.caractere("CARACTER_ZERADA");
  p.MascaraStringPeso = l.texto("MASCARA_STRING_PESO");
  p.UtilizaEstabilizacaoBalanca = l.int32("UTILIZA_ESTABILIZACAO_BALANCA");
  p.UtilizaEstabilizacaoBalancao = l.int32("UTILIZA_ESTABILIZACAO_BALANCAO");
  p.TamanhoBuffer = l.int32("TAMANHO_BUFFER");
  p.TamanhoString = l.int32("TAMANHO_STRING");
  p.NumeroDecimais = l.int32("NUMERO_DECIMAIS");
  p.CaracterInicio = l.int32("INICIO_STRING");
  p.CaracterFim = l.int32("FIM_STRING");
  p.PosicoesInicioPeso = l.int32("POSICOES_PESO");
  p.PosicoesInicioEstab = l.int32("POSICOES_ESTAB");
  p.QuantidadeVerificacaoPeso = l.int32("QUANTIDADE_VERIFICACAO_PESO");
  p.VariacaoVerificacaoPeso = static_cast<double>(l.inteiro("VARIACAO_VERIFICACAO_PESO"));
  p.BitsSegundos = l.int32("BITS_SEGUNDOS");
  p.BitsDados = l.int32("BITS_DADOS");
  p.BitsParada = l.real("BITS_PARADA");
  p.Paridade = l.paridade("PARIDADE");
  p.ControleFluxo = l.fluxo("CONTROLE_FLUXO");
  p.IntervaloPeso = l.int32("INTERVALO_PESO");
  p.PortaComunicacaoLeitor = l.maiusculo("PORTA_LEITOR");
  p.TipoLeitor = l.texto("TIPO_LEITOR");
  p.StringInicioLeitor = l.texto("STRING_INICIO_LEITOR");
  p.StringFimLeitor = l.texto("STRING_FIM_LEITOR");
  p.BitsSegundosLeitor = l.int32("BITS_SEGUNDOS_LEITOR");
  p.BitsDadosLeitor = l.int32("BITS_DADOS_LEITOR");
  p.BitsParadaLeitor = l.real("BITS_PARADA_LEITOR");
  p.ParidadeLeitor = l.paridade("PARIDADE_LEITOR");
  p.ControleFluxoLeitor = l.fluxo("CONTROLE_FLUXO_LEITOR");
  p.EnviarFeedBackLeitorSerial = l.int32("ENVIAR_FEEDBACK_LEITOR_SERIAL");
  p.FormaEnvioPeso = l.int32("FORMA_ENVIO_PESO");
  p.PosicaoInicioIndicadorPesagem = l.int32("POSICAO_INICIO_SEQ_PESAGEM");
  p.TamanhoIndicadorPesagem = l.int32("TAMANHO_SEQ_PESAGEM");
  p.AtivaLeitor2 = l.int32("ATIVA_LEITOR_2");
  p.PortaComunicacaoLeitor2 = l.maiusculo("PORTA_LEITOR_2");
  p.TipoLeitor2 = l.texto("TIPO_LEITOR_2");
  p.StringInicioLeitor2 = l.texto("STRING_INICIO_LEITOR_2");
  p.StringFimLeitor2 = l.texto("STRING_FIM_LEITOR_2");
  p.BitsSegundosLeitor2 = l.int32("BITS_SEGUNDOS_LEITOR_2");
  p.BitsDadosLeitor2 = l.int32("BITS_DADOS_LEITOR_2");
  p.BitsParadaLeitor2 = l.real("BITS_PARADA_LEITOR_2");
  p.ParidadeLeitor2 = l.paridade("PARIDADE_LEITOR_2");
  p.ControleFluxoLeitor2 = l.fluxo("CONTROLE_FLUXO_LEITOR_2");
  p.EnviarFeedBackLeitorSerial2 = l.int32("ENV_FEEDBACK_LEITOR_SERIAL_2");
  p.PortaComunicacaoLeitorPH = l.maiusculo("PORTA_LEITOR_PH");
  p.TipoLeitorPH = l.texto("TIPO_LEITOR_PH");
  p.BitsSegundosLeitorPH = l.int32("BITS_SEGUNDOS_LEITOR_PH");
  p.BitsDadosLeitorPH = l.int32("BITS_DADOS_LEITOR_PH");
  p.BitsParadaLeitorPH = l.real("BITS_PARADA_LEITOR_PH");
  p.ParidadeLeitorPH = l.paridade("PARIDADE_LEITOR_PH");
  p.ControleFluxoLeitorPH = l.fluxo("CONTROLE_FLUXO_LEITOR_PH");
  p.TerminalPossuiLeitorPH = l.int32("UTILIZA_LEITOR_PH");
  p.StringInicioLeitorPH = l.texto("STRING_INICIO_LEITOR_PH");
  p.StringFimLeitorPH = l.texto("STRING_FIM_LEITOR_PH");
  p.TamanhoMedicaoPH = l.int32("TAMANHO_MEDICAO_PH");
  p.PosicaoInicioMedicaoPH = l.int32("POSICAO_INICIO_MEDICAO_PH");
  p.NumeroDecimaisMedicaoPH = l.int32("NUMERO_DECIMAIS_MEDICAO_PH");
  p.UsaSpoolImpressaoEtiqueta = l.um("USA_SPOOL_IMPRESSAO_ETIQUETA");
  p.TerminalSemPortaSerial = l.int32("TERMINAL_SEM_PORTA_SERIAL");
  p.utilizaRFID = l.int32("UTILIZA_RFID");
  p.EquipClasConfirmacaoAuto = l.um("EQUIP_CLAS_CONFIRMACAO_AUTO");
  p.EquipClasCarcIniStr = l.texto("EQUIP_CLAS_CARC_INI_STR");
  p.EquipClasCarcFimStr = l.texto("EQUIP_CLAS_CARC_FIM_STR");
  p.EquipClasPortaComunicacao = l.maiusculo("EQUIP_CLAS_PORTA");
  p.EquipClasBitsSegundos = l.int32("EQUIP_CLAS_BITS_SEGUNDOS");
  p.EquipClasBitsDados = l.int32("EQUIP_CLAS_BITS_DADOS");
  p.EquipClasBitsParada = static_cast<double>(l.inteiro("EQUIP_CLAS_BITS_PARADA"));
  p.EquipClasParidade = l.paridade("EQUIP_CLAS_PARIDADE");
  p.EquipClasControleFluxo = l.fluxo("EQUIP_CLAS_CONTROLE_FLUXO");
  p.PosicaoInicialToucinho = l.int16("EQUIP_CLAS_INICIO_TOUCINHO");
  p.TamanhoToucinho = l.int16("EQUIP_CLAS_TAMANHO_TOUCINHO");
  p.PosicaoInicialLombo = l.int16("EQUIP_CLAS_INICIO_LOMBO");
  p.TamanhoLombo = l.int16("EQUIP_CLAS_TAMANHO_LOMBO");
  p.PosicaoCarneMagra = l.int16("EQUIP_CLAS_INICIO_PCM");
  p.TamanhoCarneMagra = l.int16("EQUIP_CLAS_TAMANHO_PCM");
  p.ComandoLeituraPrix = l.int16("COMANDO_LEITURA_BALANCA");
  p.protocoloBalancaPrix = l.int16("PROTOCOLO_CAPTURA_PESO");
  p.trocarProdBalancaZerada = l.int16("TROCAR_PROD_BALANCA_ZERADA");
  p.protocoloCapturaPeso = l.int16("PROTOCOLO_CAPTURA_PESO");
  p.portaImpressora1 = l.texto("PORTA_IMPRESSORA_1");
  p.portaImpressora2 = l.texto("PORTA_IMPRESSORA_2");
  p.balancaComunicacao = l.texto("COMUNICACAO");
  p.balancaIP = l.texto("IP");
  p.balancaIpPorta = l.int16("IP_PORTA");
  p.terminalDIF = l.int16("TERMINAL_DIF");
  p.detectar_porta_serial = l.int16("DETECTAR_PORTA_SERIAL");
  p.id_parametro_balanca_item = l.anulavel("ID_PARAMETRO_BALANCA_ITEM");
  p.id_parametro_balanca = l.anulavel("ID_PARAMETRO_BALANCA");
  return p;
}

TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(db::Database& database, int codigoEmpresa,
                                                           const QString& nomeEstacao, qint64 itemBalanca) {
  db::Query q(database);
  q.setSql(sqlParametrizacaoPeriferico(itemBalanca != 0));
  q.paramByName(QStringLiteral("NOME_ESTACAO")).setText(nomeEstacao);
  q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setInteger(codigoEmpresa);
  q.paramByName(QStringLiteral("ITEM_BALANCA")).setInteger(itemBalanca);
  q.open();
  if (q.isEmpty()) return parametrizacaoSemLinha();
  q.first();
  return parametrizacaoDaLinha(q);
}

TParametrizacaoPeriferico CarregarParametrizacaoPadrao(db::Database& database, int codigoEmpresa,
                                                       const QString& nomeEstacao) {
  return CarregarParametrizacaoPeriferico(database, codigoEmpresa, nomeEstacao, 0);
}

namespace {

// The address of an item: its serial port, or its IP followed by ":" and the IP port.
QString enderecoItem(const QString& alias) {
  return QStringLiteral("NVL(%1.PORTA, %1.IP || NVL2(%1.IP_PORTA, ':' || %1.IP_PORTA, NULL))").arg(alias);
}

}  // namespace

QStringList sqlQryBalanca() {
  return {
      QStringLiteral("SELECT /*PRG# 4902*/ PBI.DESCRICAO_BALANCA, PBI.ID_BALANCA, PBI.ID_PARAMETRO_BALANCA_ITEM,"),
      QStringLiteral("       PBI.PORTA, PBI.ID_PARAMETRO_BALANCA,"),
      // The same address can come from two groups (a port configured with two IP settings):
      // the item takes the first, so that it is listed once.
      QStringLiteral("       (SELECT MIN(E.INDICE)"),
      QStringLiteral("          FROM (SELECT ") + enderecoItem(QStringLiteral("I")) + QStringLiteral(" ENDERECO,"),
      QStringLiteral("                       ROW_NUMBER() OVER (ORDER BY I.PORTA NULLS LAST, I.IP_PORTA NULLS LAST,"),
      QStringLiteral("                                                   I.IP NULLS LAST) - 1 INDICE"),
      QStringLiteral("                  FROM ZENTA_PCP.PARAMETRO_BALANCA PE"),
      QStringLiteral("                  JOIN ZENTA_PCP.PARAMETRO_BALANCA_ITEM I ON I.ID_PARAMETRO_BALANCA = PE.ID_PARAMETRO_BALANCA"),
      QStringLiteral("                 WHERE PE.ESTACAO = :NOME_ESTACAO"),
      QStringLiteral("                   AND PE.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
      QStringLiteral("                 GROUP BY I.PORTA, I.IP_PORTA, I.IP) E"),
      QStringLiteral("         WHERE E.ENDERECO = ") + enderecoItem(QStringLiteral("PBI")) + QStringLiteral(") INDICE,"),
      QStringLiteral("       PBI.PADRAO, P.CODIGO_EMPRESA, B.NOME_MODELO_BALANCA"),
      QStringLiteral("  FROM ZENTA_PCP.PARAMETRO_BALANCA P"),
      QStringLiteral("  JOIN ZENTA_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA"),
      QStringLiteral("  LEFT JOIN ZENTA_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA"),
      QStringLiteral(" WHERE P.ESTACAO = :NOME_ESTACAO"),
      QStringLiteral("   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
      QStringLiteral(" ORDER BY PBI.PADRAO DESC NULLS LAST, PBI.ID_PARAMETRO_BALANCA_ITEM"),
  };
}

QStringList sqlListaBalanca() {
  return {
      QStringLiteral("SELECT /*PRG# 4902*/ L.PORTA, L.ID_PARAMETRO_BALANCA_ITEM,"),
      QStringLiteral("       ROW_NUMBER() OVER (ORDER BY L.PORTA NULLS LAST) - 1 INDICE"),
      QStringLiteral("  FROM (SELECT PBI.PORTA, MIN(PBI.ID_PARAMETRO_BALANCA_ITEM) ID_PARAMETRO_BALANCA_ITEM"),
      QStringLiteral("          FROM ZENTA_PCP.PARAMETRO_BALANCA P"),
      QStringLiteral("          JOIN ZENTA_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA"),
      QStringLiteral("         WHERE P.ESTACAO = :NOME_ESTACAO"),
      QStringLiteral("           AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
      QStringLiteral("         GROUP BY PBI.PORTA) L"),
      QStringLiteral(" ORDER BY L.PORTA NULLS LAST"),
  };
}

}  // namespace weighing
