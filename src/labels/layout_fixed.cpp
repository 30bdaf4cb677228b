#include "labels/layout_fixed.h"

#include "host/session_services.h"
#include "labels/leituras_guardadas.h"
#include "labels/parametros_etiqueta.h"
#include "platform/config/settings.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/print/codepage.h"
#include "platform/print/transport.h"
#include "platform/ui/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLayout, "saida.labels.layout")

namespace labels {

namespace {

const QString kNls = QStringLiteral("'NLS_NUMERIC_CHARACTERS='',.'''");

// Text in single quotes, inner quotes doubled.
QString emAspas(const QString& s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }
// A quoted identifier.
QString identificador(const QString& s) { return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

bool igualUm(const QVariant& v) { return !db::isNull(v) && db::toFloat(v) == 1; }

// Leading and trailing blanks and control characters removed.
QString aparaTexto(const QString& s) {
  int b = 0;
  int e = s.size();
  while (b < e && s.at(b).unicode() <= 0x20) ++b;
  while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

// The line name of a formatted column: its name up to the first "_".
QString nomeLinha(const QString& coluna) {
  const int u = coluna.indexOf(QLatin1Char('_'));
  return u < 0 ? coluna : coluna.left(u);
}

enum class Natureza { Numero, Data, Texto, Nenhuma };

Natureza naturezaColuna(db::FieldType t) {
  switch (t) {
    case db::FieldType::Float:
    case db::FieldType::Integer: return Natureza::Numero;
    case db::FieldType::DateTime: return Natureza::Data;
    // A column without a type of its own only held nulls (an expression column): it renders as
    // empty text, as any null does.
    case db::FieldType::Text:
    case db::FieldType::Unknown: return Natureza::Texto;
    case db::FieldType::Blob: break;
  }
  return Natureza::Nenhuma;
}

// Deletes the print file when the rendering is over, whatever happened.
class ArquivoImpressao {
 public:
  ~ArquivoImpressao() {
    if (!caminho.isEmpty() && QFileInfo::exists(caminho) && !QFile::remove(caminho))
      qCWarning(lcLayout) << "the print file" << caminho << "could not be deleted";
  }
  QString caminho;
};

void gravaArquivo(const QString& caminho, const QStringList& linhas) {
  QFile f(caminho);
  // NewOnly: a file that appeared since the name was chosen is never overwritten.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    throw ErroLayout(QStringLiteral("Não foi possível criar o arquivo de impressão \"%1\": %2").arg(caminho, f.errorString()));
  for (const QString& linha : linhas) {
    if (f.write(print::toAnsi(linha) + QByteArrayLiteral("\r\n")) < 0)
      throw ErroLayout(QStringLiteral("Não foi possível gravar o arquivo de impressão \"%1\": %2").arg(caminho, f.errorString()));
  }
  if (!f.flush())
    throw ErroLayout(QStringLiteral("Não foi possível gravar o arquivo de impressão \"%1\": %2").arg(caminho, f.errorString()));
  f.close();
}

}  // namespace

// ---- Messages

QString MensagemDadosVazios(double idLayout, const std::vector<std::pair<QString, QVariant>>& parametros) {
  QString m = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") + textoChave(idLayout) +
              QStringLiteral(") ! Parametros: ");
  for (const auto& [nome, valor] : parametros) m += nome + QStringLiteral(" = ") + textoValor(valor) + QLatin1Char('\r');
  m += QStringLiteral("Total parametros: ") + QString::number(parametros.size());
  return m;
}

QString MensagemErroLayout(double idLayout, const QString& descricao, const QString& erro) {
  return QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r") + textoChave(idLayout) +
         QStringLiteral(" - ") + descricao + QStringLiteral("!\r\r") + erro;
}

QString MensagemLayoutInativo(double idLayout) {
  return QStringLiteral("O Layout Informado(") + textoChave(idLayout) + QStringLiteral(") encontra-se inativo! Por favor, verifique!");
}

// ---- Pieces

namespace {

std::vector<CampoLayout> leCampos(db::Database& database, double idLayout) {
  db::Query q(database);
  q.setSql(QStringList{
      QStringLiteral("SELECT /*PRG #8214*/ r.ordem ordem_registro, l.ID_LAYOUT_EXP_CAMPO, l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM,"),
      QStringLiteral("       l.TIPO, l.FORMATO, l.TAMANHO, l.CONTEUDO, l.NOME, l.ELIMINA_ESPACO_VAZIO, r.FIXO"),
      QStringLiteral("  FROM zenta_ven.layout_exp_campo l"),
      QStringLiteral("  JOIN zenta_ven.layout_exp_registro r ON r.id_layout_exp_registro = l.id_layout_exp_registro"),
      QStringLiteral(" WHERE r.id_layout_exp = :id_layout_exp"),
      QStringLiteral(" ORDER BY r.ordem, l.ordem")});
  q.paramByName(QStringLiteral("id_layout_exp")).setFloat(idLayout);
  q.open();
  std::vector<CampoLayout> campos;
  campos.reserve(static_cast<size_t>(q.recordCount()));
  for (q.first(); !q.eof(); q.next()) {
    CampoLayout c;
    c.ordemRegistro = q.fieldByName(QStringLiteral("ORDEM_REGISTRO")).value();
    c.tipo = q.fieldByName(QStringLiteral("TIPO")).asString();
    c.formato = q.fieldByName(QStringLiteral("FORMATO")).asString();
    c.tamanho = q.fieldByName(QStringLiteral("TAMANHO")).value();
    c.conteudo = q.fieldByName(QStringLiteral("CONTEUDO")).asString();
    c.eliminaEspacoVazio = q.fieldByName(QStringLiteral("ELIMINA_ESPACO_VAZIO")).value();
    c.fixo = q.fieldByName(QStringLiteral("FIXO")).value();
    campos.push_back(std::move(c));
  }
  return campos;
}

}  // namespace

std::vector<CampoLayout> LeCamposLayout(db::Database& database, double idLayout) {
  return LeiturasGuardadas::instancia().lembra<std::vector<CampoLayout>>(
      database, QStringLiteral("CamposLayout|") + textoChave(idLayout), [&] { return leCampos(database, idLayout); });
}

QString MontaColunaFormatada(const CampoLayout& campo, const std::vector<db::Column>& colunasDados, bool& impressaoDireta) {
  const QString tipo = campo.tipo.trimmed();
  const bool fixo = igualUm(campo.fixo);
  const bool apara = igualUm(campo.eliminaEspacoVazio);
  const QString C = campo.conteudo;
  const QString W = db::toText(campo.tamanho);
  const QString R = db::toText(campo.ordemRegistro);

  if (tipo == QLatin1String("V") || tipo == QLatin1String("U")) {
    const bool unicode = tipo == QLatin1String("U");
    if (unicode) impressaoDireta = true;
    // The data query's columns are referenced as quoted identifiers: the name must be the
    // column's own, letter case included.
    const db::Column* coluna = nullptr;
    for (const db::Column& c : colunasDados)
      if (c.name == C) {
        coluna = &c;
        break;
      }
    if (!coluna) throw ErroLayout(QStringLiteral("Campo '%1' não encontrado no SQL do layout").arg(C));
    const QString X = QStringLiteral(" AS X") + R + (unicode ? QStringLiteral("UNICODE") : QString());
    const QString id = identificador(C);
    const QString F = emAspas(campo.formato);
    switch (naturezaColuna(coluna->type)) {
      case Natureza::Numero: {
        const QString toChar = QStringLiteral("TO_CHAR(") + id + QStringLiteral(", ") + F + QStringLiteral(", ") + kNls + QLatin1Char(')');
        if (fixo && apara) return QStringLiteral(" TRIM(") + toChar + QLatin1Char(')') + X;
        if (fixo) return QStringLiteral(" RPAD(TRIM(") + toChar + QStringLiteral("), ") + W + QLatin1Char(')') + X;
        if (apara) return QStringLiteral(" TRIM( ") + toChar + QLatin1Char(')') + X;
        return QLatin1Char(' ') + toChar + X;
      }
      case Natureza::Data: {
        const QString toChar = QStringLiteral("TO_CHAR(") + id + QStringLiteral(" , ") + F + QLatin1Char(')');
        if (fixo && apara) return QStringLiteral(" TRIM(") + toChar + QLatin1Char(')') + X;
        if (fixo) return QStringLiteral(" RPAD(") + toChar + QStringLiteral(", ") + W + QLatin1Char(')') + X;
        if (apara) return QStringLiteral(" TRIM( ") + toChar + QLatin1Char(')') + X;
        return QLatin1Char(' ') + toChar + X;
      }
      case Natureza::Texto:
        if (apara) return QStringLiteral(" TRIM(") + id + QLatin1Char(')') + X;
        if (fixo) return QStringLiteral(" RPAD(") + id + QStringLiteral(", ") + W + QLatin1Char(')') + X;
        return QLatin1Char(' ') + id + X;
      case Natureza::Nenhuma: return QString();
    }
    return QString();
  }

  // Literal text.
  const QString q = emAspas(C);
  const QString X = QStringLiteral(" AS X") + R;
  if (apara) return QStringLiteral(" TRIM(") + q + QLatin1Char(')') + X;
  if (fixo) return QStringLiteral(" RPAD(") + q + QStringLiteral(", ") + W + QLatin1Char(')') + X;
  return q + X;
}

QString MontaSelectFormatacao(const QStringList& expressoes, const QString& sqlDados) {
  QString select;
  for (const QString& e : expressoes) {
    if (e.trimmed().isEmpty()) continue;
    select += select.isEmpty() ? QStringLiteral("SELECT ") + e : QStringLiteral(", \r") + e;
  }
  if (select.isEmpty()) return QStringLiteral("SELECT NULL LINHA FROM (") + sqlDados + QLatin1Char(')');
  return select + QStringLiteral("   FROM (") + sqlDados + QLatin1Char(')');
}

QString PastaImpressao() {
  const QString pasta = config::tempFolder() + QStringLiteral("ZENTA/");
  if (!QDir().mkpath(pasta)) throw ErroLayout(QStringLiteral("Não foi possível criar a pasta de impressão \"%1\"").arg(pasta));
  return pasta;
}

QString NomeArquivoImpressao(const QString& pasta, const QString& numeroCaixa, const std::function<QDateTime()>& agora) {
  QString caixa = numeroCaixa;
  caixa.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_')).remove(QChar(0));
  const QString base = pasta + QStringLiteral("etiqueta_") + caixa;
  QString nome = base;
  for (int renomeacoes = 0; QFileInfo::exists(nome); ++renomeacoes) {
    if (renomeacoes == 11) throw ErroLayout(QStringLiteral("O arquivo de impressão \"%1\" já existe").arg(nome));
    const QDateTime t = agora ? agora() : QDateTime::currentDateTime();
    nome = base + t.toString(QStringLiteral("ddMMyy_HH_mm_ss"));
  }
  return nome;
}

QStringList LinhasArquivo(const db::Rows& formatadas) {
  QStringList linhas;
  const auto& colunas = formatadas.columns;
  QStringList nomes;
  for (const auto& c : colunas) nomes << nomeLinha(c.name);
  for (const auto& row : formatadas.rows) {
    size_t i = 0;
    while (i < colunas.size()) {
      QString linha;
      const QString& atual = nomes[static_cast<int>(i)];
      while (i < colunas.size() && nomes[static_cast<int>(i)] == atual) linha += db::toText(row[i++]);
      linhas << aparaTexto(linha);
    }
  }
  return linhas;
}

QString TextoDireto(const db::Rows& formatadas) {
  QString texto;
  for (const auto& row : formatadas.rows)
    for (size_t i = 0; i < formatadas.columns.size(); ++i) {
      const QString v = db::toText(row[i]);
      if (formatadas.columns[i].name.contains(QLatin1String("UNICODE")))
        texto += host::HexParaTexto(print::fromAnsi(print::toAnsi(v)));
      else
        texto += v;
    }
  return texto;
}

EtiquetaRenderizada RenderizaLayoutCampos(db::Database& database, const TEtiqueta& etiqueta, const TLayoutExp& layout) {
  EtiquetaRenderizada r;

  // 3. The data query and the label's values of the parameters it has.
  const QString sqlDados = etiqueta.sqlFixaImpressao.trimmed().isEmpty() ? layout.SQL : etiqueta.sqlFixaImpressao;
  db::Query dados(database);
  dados.setSql(sqlDados);
  const TParametrosEtiquetaList valores = MontaParametrosEtiqueta(etiqueta, dados.paramNames(), TabelaParametros::LayoutCampos);
  for (int i = 0; i < valores.Count(); ++i) {
    const TParametrosEtiqueta* v = valores.Get(i);
    AtribuiParametro(dados.paramByName(v->nome), *v);
  }
  for (const db::Param& p : dados.params()) r.parametros.emplace_back(p.name(), p.boundValue());

  // 4. Opened alone for its column types.
  dados.open();

  // 5, 6. The formatting SELECT.
  QStringList expressoes;
  for (const CampoLayout& campo : LeCamposLayout(database, layout.ID_LAYOUT_EXP))
    expressoes << MontaColunaFormatada(campo, dados.fields(), r.direto);
  r.sqlFormatacao = MontaSelectFormatacao(expressoes, sqlDados);

  // 7. Run with the data query's parameters.
  db::Query formatacao(database);
  formatacao.setSql(r.sqlFormatacao);
  for (const db::Param& p : dados.params())
    if (db::Param* f = formatacao.findParam(p.name())) *f = p;
  dados.close();
  formatacao.open();

  // 8, 9.
  r.vazia = formatacao.isEmpty();
  if (r.vazia) return r;
  if (r.direto)
    r.texto = TextoDireto(formatacao.result());
  else
    r.linhas = LinhasArquivo(formatacao.result());
  return r;
}

// ---- The renderer

ResultadoLayout ImprimeLayoutCampos(db::Database& database, const TEtiqueta& etiqueta, const TLayoutExp& layout,
                                    const CanalJob& canal) {
  const auto mostra = [&](const QString& texto, int fonte, bool som) {
    if (canal.mostraMensagem)
      canal.mostraMensagem(texto, fonte, som);
    else
      ui::prompter().standardMessage(texto, fonte, som);
  };
  ResultadoLayout resultado;
  const auto desfaz = [&](const QString& motivo) {
    resultado.motivo = motivo;
    if (canal.desfazEtiqueta) canal.desfazEtiqueta(motivo);
  };
  const double chave = layout.ID_LAYOUT_EXP;

  ArquivoImpressao arquivo;
  EtiquetaRenderizada r;
  bool renderizou = false;
  QString erro;

  try {
    // 1. The print file's name.
    arquivo.caminho = NomeArquivoImpressao(PastaImpressao(), etiqueta.numeroCaixa);

    // 2. Inactive layouts are refused.
    if (layout.inativo()) {
      const QString m = MensagemLayoutInativo(chave);
      mostra(m, 20, true);
      throw ErroLayout(m);
    }

    // 3 to 9.
    r = RenderizaLayoutCampos(database, etiqueta, layout);
    if (!r.vazia && !r.direto) gravaArquivo(arquivo.caminho, r.linhas);
    renderizou = !r.vazia;
  } catch (const std::exception& e) {
    erro = QString::fromUtf8(e.what());
    qCWarning(lcLayout) << "layout" << chave << "box" << etiqueta.numeroCaixa << "not rendered:" << erro;
  }
  const bool vazio = r.vazia;
  const bool direto = r.direto;
  const QString& texto = r.texto;

  if (vazio) {
    const QString m = MensagemDadosVazios(chave, r.parametros);
    desfaz(MotivoDadosVazios + m);
    mostra(m, 20, false);
  } else if (!renderizou) {
    const QString m = MensagemErroLayout(chave, layout.DESCRICAO, erro);
    mostra(m, 9, true);
    desfaz(MotivoErroLayout + m);
  }

  // The layout's last use is bookkeeping: a failure to stamp it never costs the label.
  if (chave != 0) {
    try {
      MarcaUsoLayoutGuardado(database, chave);
    } catch (const std::exception& e) {
      qCWarning(lcLayout) << "the use of layout" << chave << "was not stamped:" << e.what();
    }
  }
  if (!renderizou) return resultado;

  if (canal.antesDoEnvio) canal.antesDoEnvio();

  bool falhou = false;
  print::DeliveryReport relatorio;
  const print::MessageRelay relay = [&](const QString& m, int fonte) { mostra(m, fonte, true); };
  if (direto) {
    try {
      print::EnviaTextoPorta(texto, etiqueta.portaImpressora);
    } catch (const print::TransportError& e) {
      qCWarning(lcLayout) << "box" << etiqueta.numeroCaixa << "not sent to" << etiqueta.portaImpressora << ":" << e.detail();
      mostra(e.message(), 20, true);
      falhou = true;
      relatorio = print::DeliveryReport{e.delivery(), e.detail(), {}};
    }
  } else if (etiqueta.usaSpoolImpressora) {
    falhou = print::EnviaArquivoSpooler(arquivo.caminho, QString(), relay) != 0;
    relatorio.delivery = falhou ? print::Delivery::NotSent : print::Delivery::Sent;
  } else {
    falhou = print::EnviaArquivoPorta(arquivo.caminho, etiqueta.portaImpressora, relay, &relatorio);
  }
  resultado.detalheEntrega = relatorio.detail;
  if (falhou) {
    if (relatorio.delivery == print::Delivery::Unknown || relatorio.delivery == print::Delivery::PrinterFault) {
      // The printer may have the label: the box keeps its entry for the operator to check.
      resultado.entrega = relatorio.delivery;
      return resultado;
    }
    resultado.entrega = print::Delivery::NotSent;
    desfaz(MotivoFalhaImpressao);
    return resultado;
  }
  resultado.entrega = print::Delivery::Sent;
  resultado.impresso = true;
  return resultado;
}

}  // namespace labels
