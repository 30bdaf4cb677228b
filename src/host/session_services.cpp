#include "host/session_services.h"

#include "host/data_module.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/session.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <atomic>

Q_LOGGING_CATEGORY(lcSessao, "saida.host.session")

namespace host {

db::Database& dataBase() {
  if (!DataModule_Library)
    throw db::Error(db::Error::NotConnected, QStringLiteral("the library's data module does not exist"));
  return DataModule_Library->Database1;
}

namespace {

// One statement on a short-lived query; the query is freed also when the statement fails.
db::Rows selectOnce(const QStringList& sql, const db::Params& params = {}) {
  db::Query q(dataBase());
  q.setSql(sql);
  for (const auto& [name, value] : params) q.paramByName(name).setValue(value);
  q.open();
  return q.result();
}

}  // namespace

QDateTime DataHoraServidor() {
  const auto r = selectOnce({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
  return db::toDateTime(r.value(0, QStringLiteral("Data")));
}

QString UsuarioAtual() {
  // The database user of the session is the one its connection logged in with ("select user from
  // dual" answers with it): known here without a round trip, which the station would otherwise
  // make several times for every box.
  return dataBase().connection().user();
}

namespace {

std::atomic<int> empresaDaSessao{0};

// The connection of this thread that was last set to the session's company, and that company.
struct EmpresaAplicada {
  const db::Session* sessao = nullptr;
  const db::Connection* conexao = nullptr;
  int empresa = 0;
};
thread_local EmpresaAplicada empresaAplicada;

void setEmpresa(db::Connection& c, int empresa) {
  c.execute(QStringLiteral("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(:empresa); END;"),
            {{QStringLiteral("empresa"), static_cast<double>(empresa)}});
}

}  // namespace

void definirEmpresaSessao(int empresa) {
  empresaDaSessao = empresa;
  empresaAplicada = {};
  aplicarEmpresaSessao();
}

int empresaSessao() { return empresaDaSessao; }

void aplicarEmpresaSessao() {
  const int empresa = empresaDaSessao;
  if (empresa <= 0) return;
  db::Database& d = dataBase();
  if (!d.connected()) return;
  const db::Session* sessao = &d.session();
  db::Connection& c = d.connection();
  if (empresaAplicada.sessao == sessao && empresaAplicada.conexao == &c && empresaAplicada.empresa == empresa) return;
  setEmpresa(c, empresa);
  empresaAplicada = {sessao, &c, empresa};
}

int EmpresaAtual() {
  aplicarEmpresaSessao();
  const auto r = selectOnce({QStringLiteral("select ZENTA.PKG_ZENTA.Get_Empresa EMPRESA from dual")});
  return static_cast<int>(db::toInteger(r.value(0, QStringLiteral("EMPRESA"))));
}

QString NomeEmpresa(double codigoEmpresa) {
  if (codigoEmpresa <= 0) return QStringLiteral("<Todas>");
  db::Query q(dataBase());
  q.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from ZENTA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
  q.paramByName(QStringLiteral("empresa")).setFloat(codigoEmpresa);
  q.open();
  if (q.isEmpty()) return QString();
  return q.fieldByName(QStringLiteral("NOME")).asString().toUpper();
}

QVariant LeConfiguracao(const QString& coluna) {
  const auto r = selectOnce({QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ZENTA.CONFIG_ZENTA")});
  if (r.rows.empty()) return QVariant();
  return r.rows.front().front();
}

QVariant BuscaValor(const QString& tabela, const QString& colunas, const QString& colunaChave, const QVariant& valorChave,
                    const QString& condicaoExtra) {
  db::Query q(dataBase());
  QStringList sql{QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ") +
                  colunaChave + QStringLiteral(" = :1")};
  if (!condicaoExtra.isEmpty()) sql << QStringLiteral("AND (") + condicaoExtra + QStringLiteral(")");
  q.setSql(sql);
  q.paramByName(QStringLiteral("1")).setText(db::toText(valorChave));
  q.open();
  if (q.isEmpty()) return QVariant();
  return q.field(0).value();
}

double ProximoSequencial(const QString& sequencia) {
  const QString name = sequencia.trimmed();
  try {
    const auto r = selectOnce({QStringLiteral("SELECT ") + name + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL")});
    if (r.rows.empty()) throw db::Error(QStringLiteral("no row"));
    return db::toFloat(r.value(0, QStringLiteral("SEQUENCIAL")));
  } catch (const std::exception& e) {
    throw ErroProximoSequencial(name, e);
  }
}

namespace {

// A database that cannot grow: SQLite's SQLITE_FULL, PostgreSQL's "no space left on device"
// (disk_full, 53100), Oracle's tablespace errors.
bool discoCheio(const std::exception& causa) {
  if (const auto* e = dynamic_cast<const db::Error*>(&causa); e && (e->code() & 0xff) == 13) return true;
  const QString texto = QString::fromUtf8(causa.what()).toLower();
  return texto.contains(QLatin1String("database or disk is full")) || texto.contains(QLatin1String("no space left on device")) ||
         texto.contains(QLatin1String("53100")) || texto.contains(QLatin1String("ora-01653")) ||
         texto.contains(QLatin1String("ora-01654"));
}

// A database held by another session beyond the wait: SQLite's SQLITE_BUSY / SQLITE_LOCKED
// (also as mapped from PostgreSQL's lock errors), Oracle's resource-busy errors.
bool bancoOcupado(const std::exception& causa) {
  if (const auto* e = dynamic_cast<const db::Error*>(&causa); e && ((e->code() & 0xff) == 5 || (e->code() & 0xff) == 6))
    return true;
  const QString texto = QString::fromUtf8(causa.what()).toLower();
  return texto.contains(QLatin1String("database is locked")) || texto.contains(QLatin1String("database is busy")) ||
         texto.contains(QLatin1String("database table is locked")) || texto.contains(QLatin1String("lock timeout")) ||
         texto.contains(QLatin1String("55p03")) || texto.contains(QLatin1String("ora-00054")) ||
         texto.contains(QLatin1String("ora-30006"));
}

}  // namespace

db::Error ErroProximoSequencial(const QString& sequencia, const std::exception& causa) {
  const QString name = sequencia.trimmed();
  const QString tecnica = QString::fromUtf8(causa.what());
  qCWarning(lcSessao).noquote() << "sequence" << name << "not drawn:" << tecnica;
  if (discoCheio(causa))
    return db::Error(13, QStringLiteral("Disco cheio! Não há espaço para gravar no banco de dados (Sequence ") + name +
                             QStringLiteral("). Informe o suporte técnico."),
                     tecnica);
  if (bancoOcupado(causa))
    return db::Error(5, QStringLiteral("Banco de dados ocupado! A caixa não foi registrada (Sequence ") + name +
                            QStringLiteral("). Tente novamente; se persistir, informe o suporte técnico."),
                     tecnica);
  return db::Error(db::Error::NoSuchSequence, QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"), tecnica);
}

void LimpaClausulaIn(int chave) {
  db::Query q(dataBase());
  q.setSql(QStringLiteral("DELETE ZENTA.CLAUSULA_IN WHERE CHAVE = :Chave"));
  q.paramByName(QStringLiteral("Chave")).setInteger(chave);
  q.execSql();
}

void InsereClausulaIn(int chave, const QVariant& valor) {
  QString columnLine;
  QString dados;
  switch (valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char:
      columnLine = QStringLiteral("NUMERO ) ");
      dados = db::toText(valor);
      break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      columnLine = QStringLiteral("DATA )");
      dados = db::toDateTime(valor).toString(QStringLiteral("dd/MM/yyyy"));
      break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
      columnLine = QStringLiteral("CARACTER ) ");
      dados = valor.toString();
      break;
    default:
      throw db::Error(db::Error::BadValue, QStringLiteral("Tipo de dado inválido!"));
  }
  db::Query q(dataBase());
  q.setSql(QStringList{QStringLiteral("INSERT INTO ZENTA.CLAUSULA_IN ( CHAVE , ") + columnLine,
                       QStringLiteral("VALUES ( :CHAVE , ") +
                           (columnLine.startsWith(QLatin1String("DATA"))
                                ? QStringLiteral("TO_DATE(:DADOS, 'DD/MM/YYYY') )")
                                : QStringLiteral(":DADOS )"))});
  q.paramByName(QStringLiteral("CHAVE")).setInteger(chave);
  q.paramByName(QStringLiteral("DADOS")).setText(dados);
  q.execSql();
}

QString AlternaBlocosTexto(const QString& sqlText, const QStringList& blocos, bool ativar) {
  QString sql = sqlText;
  for (const QString& nome : blocos) {
    const QString findStart = ativar ? QStringLiteral("/*") + nome + QStringLiteral("(R)")
                                     : QStringLiteral("/*") + nome + QStringLiteral("(I)*/");
    const QString findEnd = ativar ? nome + QStringLiteral("(R)*/") : QStringLiteral("/*") + nome + QStringLiteral("(F)*/");
    const QString putStart = ativar ? QStringLiteral("/*") + nome + QStringLiteral("(I)*/")
                                    : QStringLiteral("/*") + nome + QStringLiteral("(R)");
    const QString putEnd = ativar ? QStringLiteral("/*") + nome + QStringLiteral("(F)*/") : nome + QStringLiteral("(R)*/");
    while (true) {
      const int s = sql.indexOf(findStart);
      if (s < 0) break;
      const int e = sql.indexOf(findEnd, s + findStart.size());
      if (e < 0) break;
      const int blockEnd = e + findEnd.size();
      QString block = sql.mid(s, blockEnd - s);
      block = putStart + block.mid(findStart.size());
      block = block.left(block.size() - findEnd.size()) + putEnd;
      // Colons of parameters: single inside an active block, doubled inside a comment.
      const QString inner = block.mid(putStart.size(), block.size() - putStart.size() - putEnd.size());
      const QString fixed = ativar ? SubstituiTodos(inner, QStringLiteral("::"), QStringLiteral(":"))
                                   : SubstituiTodos(inner, QStringLiteral(":"), QStringLiteral("::"));
      block = putStart + fixed + putEnd;
      sql = sql.left(s) + block + sql.mid(blockEnd);
    }
  }
  return sql;
}

void AlternaBlocosSQL(db::Query& query, const QStringList& blocos, bool ativar) {
  query.setSql(AlternaBlocosTexto(query.sqlText(), blocos, ativar));
}

QString SubstituiTodos(const QString& texto, const QString& procurado, const QString& substituto) {
  if (procurado.isEmpty()) return texto;
  QString out;
  int from = 0;
  while (true) {
    const int at = texto.indexOf(procurado, from);
    if (at < 0) break;
    out += texto.mid(from, at - from) + substituto;
    from = at + procurado.size();
  }
  return out + texto.mid(from);
}

void SubstituiNasLinhasSQL(db::Query& query, const QString& procurado, const QString& substituto) {
  QStringList lines = query.sql();
  for (auto& line : lines) line = SubstituiTodos(line, procurado, substituto);
  query.setSql(lines);
}

QString NomeComputador() { return QHostInfo::localHostName().left(15).toUpper(); }

QString NomeEstacao() {
  const QString client = qEnvironmentVariable("ClientName");
  const QString trimmed = client.trimmed();
  const bool useComputer = trimmed.isEmpty() || trimmed == QLatin1String("Console") ||
                           trimmed == QLatin1String("MS Sans Serif") || trimmed.size() < 4 ||
                           client.contains('?') || client.contains(QChar(0x00FF));
  return useComputer ? NomeComputador() : client.toUpper();
}

void MarcaUsoLayout(db::Database& database, double idLayout) {
  db::Query q(database);
  q.setSql(QStringList{QStringLiteral(" begin "),
                       QStringLiteral("   zenta_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); "),
                       QStringLiteral(" end; ")});
  q.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setFloat(idLayout);
  q.execSql();
}

QString HexParaTexto(const QString& hex) {
  QByteArray bytes;
  for (int i = 0; i + 1 < hex.size(); i += 2) {
    bool ok = false;
    const int b = hex.mid(i, 2).toInt(&ok, 16);
    bytes.append(static_cast<char>(ok ? b : 0));
  }
  QString out;
  for (int i = 0; i + 1 < bytes.size(); i += 2)
    out.append(QChar(static_cast<char16_t>(static_cast<uchar>(bytes[i]) | (static_cast<uchar>(bytes[i + 1]) << 8))));
  return out;
}

QString ValorAposIgual(const QString& texto) {
  const int eq = texto.indexOf('=');
  if (eq < 0) return texto.left(22);
  return texto.mid(eq + 1, 22);
}

void HabilitaControles(QWidget* container, bool habilitar) {
  if (!container) return;
  for (QObject* child : container->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w) continue;
    if (!w->children().isEmpty() && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w) &&
        !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractButton*>(w))
      HabilitaControles(w, habilitar);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      edit->setReadOnly(!habilitar);   // plain edit boxes stay enabled, only read-only
    } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
               qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
               qobject_cast<QGroupBox*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
      w->setEnabled(habilitar);
    }
  }
}

}  // namespace host
