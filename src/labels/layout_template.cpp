#include "labels/layout_template.h"

#include "host/session_services.h"
#include "labels/layout_exp.h"
#include "labels/leituras_guardadas.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/print/codepage.h"
#include "platform/print/transport.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcModelo, "saida.labels.template")

namespace labels {

bool TParametrosEtiquetaList::ImprimeModelo(const QString& porta, const QString& sqlSubstituto, double idLayout,
                                            const QString& resolucao) const {
  return labels::ImprimeModelo(*this, porta, sqlSubstituto, idLayout, resolucao);
}

QString ResolucaoEstacao() {
  db::Query q(host::dataBase());
  q.setSql(QStringList{QStringLiteral("SELECT /*PRG #8214*/ RESOLUCAO_IMPRESSORA_ZEBRA FROM ZENTA_PCP.PARAMETRO_BALANCA"),
                       QStringLiteral(" WHERE CODIGO_EMPRESA = :codigo_empresa AND ESTACAO = :estacao")});
  q.paramByName(QStringLiteral("codigo_empresa")).setInteger(host::EmpresaAtual());
  q.paramByName(QStringLiteral("estacao")).setText(host::NomeEstacao());
  q.open();
  if (q.isEmpty()) return QStringLiteral("1");
  return q.fieldByName(QStringLiteral("RESOLUCAO_IMPRESSORA_ZEBRA")).asString();
}

QString SubstituiMarcadores(const QString& modelo, const db::Rows& dados, size_t linha) {
  QString texto = modelo;
  const auto& row = dados.rows.at(linha);
  for (size_t c = 0; c < dados.columns.size(); ++c) {
    const QString& nome = dados.columns[c].name;
    const QString marcador = QStringLiteral("<<") + nome + QStringLiteral(">>");
    if (texto.contains(marcador)) texto.replace(marcador, textoValor(row[c]), Qt::CaseInsensitive);
    const QString marcadorUnicode = QStringLiteral("<<UNICODE ") + nome + QStringLiteral(">>");
    if (texto.contains(marcadorUnicode))
      texto.replace(marcadorUnicode, host::HexParaTexto(print::fromAnsi(print::toAnsi(textoValor(row[c])))), Qt::CaseInsensitive);
  }
  return texto;
}

namespace {

QString vazioAviso(const QString& campo, const QString& chave) {
  return QStringLiteral("O campo ") + campo + QStringLiteral(" do Layout Etiqueta (") + chave +
         QStringLiteral(") está vazio. Por favor verifique.");
}

ModeloPreparado PreparaModeloSemTraduzir(const TParametrosEtiquetaList& parametros, const QString& sqlSubstituto,
                                         double idLayout, const QString& resolucaoDada) {
  using Tipo = ErroModelo::Tipo;
  const QString chave = textoChave(idLayout);

  // 1. The resolution.
  const QString resolucao = resolucaoDada.isEmpty() ? ResolucaoEstacao() : resolucaoDada;

  // 2. The layout row.
  db::Database& database = host::dataBase();
  db::Query layout(database);
  layout.setSql(QStringList{
      QStringLiteral("SELECT /*PRG #8214*/ SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300dpi, LAYOUT_ETIQUETA_600dpi"),
      QStringLiteral("  FROM ZENTA_VEN.LAYOUT_EXP"),
      QStringLiteral(" WHERE ID_LAYOUT_EXP = :ID_LAYOUT_EXP AND NOVO_LAYOUT = 1")});
  layout.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setFloat(idLayout);
  layout.open();
  if (layout.isEmpty())
    throw ErroModelo(Tipo::Layout, QStringLiteral("Layout Etiqueta (") + chave + QStringLiteral(") não localizado. Por favor verifique."));
  const QString sqlLayout = layout.fieldByName(QStringLiteral("SQL")).asString();
  if (sqlLayout.trimmed().isEmpty()) throw ErroModelo(Tipo::Layout, vazioAviso(QStringLiteral("Comando SQL"), chave));

  // 3. The template of the resolution.
  QString modelo;
  if (resolucao == QLatin1String("1")) {
    modelo = layout.fieldByName(QStringLiteral("LAYOUT_ETIQUETA")).asString();
    if (modelo.trimmed().isEmpty()) throw ErroModelo(Tipo::Layout, vazioAviso(QStringLiteral("Código ZPL 203 dpi"), chave));
  } else if (resolucao == QLatin1String("2")) {
    modelo = layout.fieldByName(QStringLiteral("LAYOUT_ETIQUETA_300dpi")).asString();
    if (modelo.trimmed().isEmpty()) throw ErroModelo(Tipo::Layout, vazioAviso(QStringLiteral("Código ZPL 300 dpi"), chave));
  } else if (resolucao == QLatin1String("3")) {
    modelo = layout.fieldByName(QStringLiteral("LAYOUT_ETIQUETA_600dpi")).asString();
    if (modelo.trimmed().isEmpty()) throw ErroModelo(Tipo::Layout, vazioAviso(QStringLiteral("Código ZPL 600 dpi"), chave));
  }
  layout.close();

  // 4. The data query.
  db::Query dados(database);
  dados.setSql(sqlSubstituto.trimmed().isEmpty() ? sqlLayout : sqlSubstituto);

  // 5. Every parameter must be one the label provides.
  for (db::Param& p : dados.params())
    if (!parametros.GetParam(p.name()))
      throw ErroModelo(Tipo::Parametro, QStringLiteral("Parâmetro (") + p.name() +
                                            QStringLiteral(") informado no SQL do Layout de Etiqueta (") + chave +
                                            QStringLiteral(") não previsto na Rotina de Impressão"));

  // 6. Their types and values.
  for (db::Param& p : dados.params()) {
    const TParametrosEtiqueta* e = parametros.GetParam(p.name());
    try {
      AtribuiParametro(p, *e);
    } catch (const std::exception&) {
      throw ErroModelo(Tipo::Parametro, QStringLiteral("Atenção Problemas no parâmetro ") + e->nome + QStringLiteral(" com valor ") +
                                            textoValor(e->valor) + QStringLiteral(" e tipo de dados ") +
                                            QString::number(numeroTipoDados(e->tipoDados)));
    }
  }

  // 7. The rows.
  dados.open();
  return ModeloPreparado{modelo, dados.result()};
}

bool ImprimeModeloSemTraduzir(const TParametrosEtiquetaList& parametros, const QString& porta, const QString& sqlSubstituto,
                              double idLayout, const QString& resolucaoDada) {
  const ModeloPreparado preparado = PreparaModeloSemTraduzir(parametros, sqlSubstituto, idLayout, resolucaoDada);
  db::Database& database = host::dataBase();
  // One text per row.
  for (size_t linha = 0; linha < preparado.dados.rows.size(); ++linha) {
    const QString texto = SubstituiMarcadores(preparado.modelo, preparado.dados, linha);
    try {
      print::EnviaTextoPorta(texto, porta);
    } catch (const print::TransportError& e) {
      throw ErroModelo(ErroModelo::Tipo::Transporte, e.message(), e.delivery());
    }
    // The layout's last use is bookkeeping: the row was printed whether or not it is stamped.
    try {
      MarcaUsoLayoutGuardado(database, idLayout);
    } catch (const std::exception& e) {
      qCWarning(lcModelo) << "the use of layout" << idLayout << "was not stamped:" << e.what();
    }
  }
  return true;
}

// Errors other than ErroModelo (the database's) reach the caller as ErroModelo Banco.
template <class F>
auto traduzErros(F&& f) {
  try {
    return f();
  } catch (const ErroModelo&) {
    throw;
  } catch (const std::exception& e) {
    throw ErroModelo(ErroModelo::Tipo::Banco, QString::fromUtf8(e.what()));
  }
}

}  // namespace

bool ImprimeModelo(const TParametrosEtiquetaList& parametros, const QString& porta, const QString& sqlSubstituto,
                   double idLayout, const QString& resolucao) {
  return traduzErros([&] { return ImprimeModeloSemTraduzir(parametros, porta, sqlSubstituto, idLayout, resolucao); });
}

ModeloPreparado PreparaModelo(const TParametrosEtiquetaList& parametros, const QString& sqlSubstituto, double idLayout,
                              const QString& resolucao) {
  return traduzErros([&] { return PreparaModeloSemTraduzir(parametros, sqlSubstituto, idLayout, resolucao); });
}

}  // namespace labels
