/*
 * Turns a label record into the named, typed parameters of a layout's query and binds them. One
 * table maps each parameter name to a type and a function that reads the value from the record,
 * the session or the plant. MontaParametrosEtiqueta keeps the rows whose names the SQL uses, and
 * MontaParametrosModelo gets those names from the layout's statement. AtribuiParametro later
 * checks each value against its type as it binds it. Empty texts and invalid dates become null on
 * the way, so they are bound as null and not as blank values.
 */
#include "labels/parametros_etiqueta.h"

#include "host/session_services.h"
#include "labels/leituras_guardadas.h"
#include "platform/db/query.h"

#include <cmath>
#include <functional>

namespace labels {

// ---- TParametrosEtiquetaList

TParametrosEtiqueta* TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> entrada) {
  if (!entrada) throw std::invalid_argument("TParametrosEtiquetaList::Add: no entry");
  entradas_.push_back(std::move(entrada));
  // The list owns the entry, and the pointer returned stays good as the list grows, because only
  // the unique_ptr is moved, not the entry.
  return entradas_.back().get();
}

TParametrosEtiqueta* TParametrosEtiquetaList::Add(const QString& nome, const QVariant& valor, db::FieldType tipoDados) {
  auto entrada = std::make_unique<TParametrosEtiqueta>();
  entrada->nome = nome;
  entrada->valor = valor;
  entrada->tipoDados = tipoDados;
  return Add(std::move(entrada));
}

TParametrosEtiqueta* TParametrosEtiquetaList::Get(int indice) const {
  // The negative test must come before the cast below, which would turn -1 into a huge index.
  if (indice < 0 || indice >= Count())
    throw std::out_of_range(QStringLiteral("parameter index %1 out of range (%2 entries)").arg(indice).arg(Count()).toStdString());
  return entradas_[static_cast<size_t>(indice)].get();
}

TParametrosEtiqueta* TParametrosEtiquetaList::GetParam(const QString& nome) const {
  // Letter case is ignored and the first match wins, so a second entry with the same name is not
  // reachable by name.
  for (const auto& e : entradas_)
    if (e->nome.compare(nome, Qt::CaseInsensitive) == 0) return e.get();
  return nullptr;
}

// ---- The tables of label values

namespace {

using db::FieldType;

// All numeric fields travel as double, whatever their type in the record, so a long double is
// rounded to double precision here.
QVariant numero(long double v) { return static_cast<double>(v); }
QVariant numero(double v) { return v; }
QVariant numero(qint32 v) { return static_cast<double>(v); }
QVariant texto(const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v); }
QVariant dataHora(const QDateTime& v) { return v.isValid() ? QVariant(v) : QVariant(); }
// Drops the time of day: 14:30 becomes 00:00, which textoValor then writes as a date alone.
// dataHora keeps the time.
QVariant data(const QDateTime& v) { return v.isValid() ? QVariant(QDateTime(v.date(), QTime(0, 0))) : QVariant(); }

// The workstation's scale-parameter key, as text.
QVariant maquina() {
  // Both sides are in upper case, so the station is found however its name is written in the
  // table. A station without a row ends as a null parameter.
  const QVariant v = host::BuscaValor(QStringLiteral("ZENTA_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
                                      QStringLiteral("upper(ESTACAO)"), host::NomeEstacao().toUpper());
  return texto(db::toText(v));
}

// The company of the label's line; `recordFallback`: the record's company also when the line
// gives none.
QVariant empresa(const TEtiqueta& e, bool recordFallback) {
  // A label without a line takes the record's company directly, with no lookup and whatever
  // recordFallback says.
  if (static_cast<double>(e.idLinhaProducao) == 0) return e.codigoEmpresa;
  // The line's company: kept while the station keeps its product (a line never changes company
  // during a production run).
  const QVariant v = LeiturasGuardadas::instancia().lembra<QVariant>(
      host::dataBase(), QStringLiteral("EmpresaLinha|") + db::toText(numero(e.idLinhaProducao)), [&] {
        return host::BuscaValor(QStringLiteral("ZENTA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                                QStringLiteral("ID_LINHA_PRODUCAO"), numero(e.idLinhaProducao));
      });
  // The fallback comes after the kept read, so the record's company is never stored under the
  // line's key. Another label of the same line with a different company still gets its own.
  if (recordFallback && db::toText(v).trimmed().isEmpty()) return e.codigoEmpresa;
  return v;
}

// The value is a function and not a stored result, so the lookups behind MAQUINA or EMPRESA run
// only when a query names that parameter.
struct Linha {
  const char* nome;
  FieldType tipo;
  std::function<QVariant(const TEtiqueta&)> valor;
  bool soCampos = false;   // only in the field-table table
  bool soModelo = false;   // only in the template table
};

const std::vector<Linha>& tabela() {
  // The table is built once and holds no label data; each function gets the label when it is
  // called. A name may stand twice only if one row is soCampos and the other soModelo, as with
  // DATA_VALIDADE. Otherwise one list would get two entries of that name.
  static const std::vector<Linha> linhas = {
      {"ID_LOTE_ENTRADA", FieldType::Float, [](const TEtiqueta& e) { return e.idLoteEntrada; }},
      {"NUMERO_CAIXA", FieldType::Text, [](const TEtiqueta& e) { return texto(e.numeroCaixa); }},
      {"ID_IDIOMA", FieldType::Float, [](const TEtiqueta& e) { return e.idIdioma; }},
      {"MAQUINA", FieldType::Text, [](const TEtiqueta&) { return maquina(); }},
      {"DATA_IMPRESSA", FieldType::DateTime, [](const TEtiqueta& e) { return dataHora(e.dataImpressa); }},
      {"DATA_PRODUCAO", FieldType::DateTime, [](const TEtiqueta& e) { return dataHora(e.dataProducao); }},
      {"DATA", FieldType::DateTime, [](const TEtiqueta& e) { return dataHora(e.dataProducao); }, false, true},
      {"PESO", FieldType::Float, [](const TEtiqueta& e) { return numero(e.pesoLiquido); }},
      {"NUMERO_LOTE", FieldType::Float, [](const TEtiqueta& e) { return numero(e.numeroLote); }},
      {"DATA_VALIDADE", FieldType::DateTime, [](const TEtiqueta& e) { return data(e.dataValidade); }, true, false},
      {"DATA_VALIDADE", FieldType::DateTime, [](const TEtiqueta& e) { return dataHora(e.dataValidade); }, false, true},
      {"QUANTIDADE", FieldType::Float, [](const TEtiqueta& e) { return numero(e.qtdPC); }},
      {"CODIGO_PRODUTO", FieldType::Text, [](const TEtiqueta& e) { return texto(e.codigoProduto); }},
      {"TARA_CAIXA", FieldType::Float, [](const TEtiqueta& e) { return numero(e.taraCaixa); }},
      {"TARA_EMBALAGEM", FieldType::Float, [](const TEtiqueta& e) { return numero(e.taraEmbalagem); }},
      {"PESO_BRUTO", FieldType::Float, [](const TEtiqueta& e) { return numero(e.pesoBruto); }},
      {"PESO_LIQUIDO", FieldType::Float, [](const TEtiqueta& e) { return numero(e.pesoLiquido); }},
      {"SEQUENCIAL_PRODUTO", FieldType::Float, [](const TEtiqueta& e) { return numero(e.sequencialProduto); }},
      {"CODIGO_EMPRESA", FieldType::Float, [](const TEtiqueta& e) { return empresa(e, true); }, true, false},
      {"CODIGO_EMPRESA", FieldType::Float, [](const TEtiqueta& e) { return empresa(e, false); }, false, true},
      {"EMPRESA", FieldType::Float, [](const TEtiqueta& e) { return empresa(e, true); }, true, false},
      {"EMPRESA", FieldType::Float, [](const TEtiqueta& e) { return empresa(e, false); }, false, true},
      {"CLIENTE", FieldType::Float, [](const TEtiqueta& e) { return e.codigoCliente; }},
      {"CODIGO_FABRICA", FieldType::Text, [](const TEtiqueta& e) { return texto(e.codigoFabricaCodBar); }},
      {"PRODUTO_SIMILAR", FieldType::Text, [](const TEtiqueta& e) { return texto(db::toText(e.codigoProdutoSimilar)); }},
      {"SEQUENCIAL_PRODUTO_SIMILAR", FieldType::Float, [](const TEtiqueta& e) { return e.sequencialProdutoSimilar; }},
      {"ID_CARCACA_PESAGEM", FieldType::Float, [](const TEtiqueta& e) { return e.idCarcacaPesagem; }},
      {"CRACHA", FieldType::Text, [](const TEtiqueta& e) { return texto(e.cracha); }},
      {"DATA_ABATE", FieldType::DateTime, [](const TEtiqueta& e) { return e.dataAbate; }},
      {"EMPRESA_CONECTADA", FieldType::Float, [](const TEtiqueta&) { return QVariant(static_cast<double>(host::EmpresaAtual())); }},
      {"ID_PALLET", FieldType::Float, [](const TEtiqueta& e) { return e.idPallet; }},
      {"ID_GANCHEIRA", FieldType::Float, [](const TEtiqueta& e) { return e.idGancheira; }},
      {"BANDA", FieldType::Integer, [](const TEtiqueta& e) { return QVariant(static_cast<qlonglong>(e.banda)); }},
      {"RASTREABILIDADE", FieldType::Text, [](const TEtiqueta& e) { return texto(e.rastreabilidade); }, false, true},
      {"ID_TABELA_PCP", FieldType::Float, [](const TEtiqueta& e) { return e.idTabelaPcp; }, false, true},
      {"ID_ITEM_TABELA_PCP", FieldType::Float, [](const TEtiqueta& e) { return e.idItemTabelaPcp; }, false, true},
  };
  return linhas;
}

bool contemNome(const QStringList& nomes, const QString& nome) {
  for (const QString& n : nomes)
    if (n.compare(nome, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

TParametrosEtiquetaList MontaParametrosEtiqueta(const TEtiqueta& etiqueta, const QStringList& nomesDoSql,
                                                TabelaParametros qual) {
  TParametrosEtiquetaList lista;
  // The list follows the order of the table, not of the SQL, and has one entry for a name however
  // often the SQL repeats it. A name in the SQL that the table lacks is skipped without an error
  // here, so whoever binds the parameters must notice that it is absent.
  for (const Linha& l : tabela()) {
    if (qual == TabelaParametros::LayoutCampos && l.soModelo) continue;
    if (qual == TabelaParametros::LayoutModelo && l.soCampos) continue;
    const QString nome = QString::fromLatin1(l.nome);
    if (!contemNome(nomesDoSql, nome)) continue;
    lista.Add(nome, l.valor(etiqueta), l.tipo);
  }
  return lista;
}

TParametrosEtiquetaList MontaParametrosModelo(const TEtiqueta& etiqueta, const QString& sqlDoLayout) {
  db::Query q(host::dataBase());
  // The query is never opened: the statement is set only to have its parameter names picked out.
  q.setSql(sqlDoLayout);
  return MontaParametrosEtiqueta(etiqueta, q.paramNames(), TabelaParametros::LayoutModelo);
}

int numeroTipoDados(db::FieldType tipo) {
  switch (tipo) {
    case FieldType::Text: return 1;
    case FieldType::Integer: return 3;
    case FieldType::Float: return 6;
    case FieldType::DateTime: return 11;
    case FieldType::Blob: return 15;
    case FieldType::Unknown: break;
  }
  // Unknown, and any type added later without a case above, gives 0.
  return 0;
}

QString textoValor(const QVariant& valor) {
  if (db::isNull(valor)) return QString();
  if (valor.typeId() == QMetaType::QDateTime || valor.typeId() == QMetaType::QDate) {
    const QDateTime dt = db::toDateTime(valor);
    // Midnight is taken to mean "no time given". A value at 14:30 is written with its time, one at
    // exactly 00:00:00 as the date alone.
    if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  }
  return db::toText(valor);
}

void AtribuiParametro(db::Param& param, const TParametrosEtiqueta& entrada) {
  const QVariant& v = entrada.valor;
  // Builds the error without throwing it, so every refusal below carries the parameter's name, the
  // reason and the value as text.
  const auto falha = [&](const QString& porque) {
    return ErroParametro(QStringLiteral("%1: %2 (%3)").arg(entrada.nome, porque, textoValor(v)));
  };
  // Null is settled before the type is looked at, so it is accepted for every type, also for Blob
  // and Unknown, which are refused further down when they hold a value.
  if (db::isNull(v)) {
    param.setNull(entrada.tipoDados);
    return;
  }
  switch (entrada.tipoDados) {
    case FieldType::Float:
    case FieldType::Integer: {
      bool ok = true;
      double d = 0;
      if (v.typeId() == QMetaType::QString) {
        // Text is read with a decimal point whatever the system's language: " 12.5 " gives 12.5,
        // while "12,5" is refused as not a number.
        d = v.toString().trimmed().toDouble(&ok);
      } else if (v.canConvert<double>() && v.typeId() != QMetaType::QDateTime && v.typeId() != QMetaType::QDate) {
        d = v.toDouble(&ok);
      } else {
        ok = false;
      }
      // The finite test is needed besides ok, because texts such as "inf" and "nan" convert
      // successfully.
      if (!ok || !std::isfinite(d)) throw falha(QStringLiteral("not a number"));
      if (entrada.tipoDados == FieldType::Float) {
        param.setFloat(d);
      } else {
        // 12.0 passes and 12.5 is refused, not rounded. The limit lies just under the largest
        // qint64, about 9.22e18, since casting a larger double is undefined.
        if (d != std::trunc(d) || std::fabs(d) > 9.2e18) throw falha(QStringLiteral("not an integer"));
        param.setInteger(static_cast<qint64>(d));
      }
      return;
    }
    case FieldType::Text:
      param.setText(db::toText(v));
      return;
    case FieldType::DateTime: {
      const QDateTime dt = db::toDateTime(v);
      // A value that gives no valid date stops here with the parameter's name, before anything is
      // bound for it.
      if (!dt.isValid()) throw falha(QStringLiteral("not a date"));
      param.setDateTime(dt);
      return;
    }
    case FieldType::Blob:
    case FieldType::Unknown: break;
  }
  // Reached only by a Blob or Unknown entry that holds a value; the other types have returned or
  // thrown by now.
  throw falha(QStringLiteral("unsupported parameter type"));
}

}  // namespace labels
