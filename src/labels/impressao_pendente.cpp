#include "labels/impressao_pendente.h"

#include "platform/db/commit_outcome.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/value.h"

#include <QFile>
#include <QSysInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <mutex>
#include <set>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcPendente, "saida.labels.pending")

namespace labels {

namespace {

const QString kSituacoesListadas = QStringLiteral("'PENDENTE', 'INCERTA', 'IMPRESSORA', 'DUVIDA'");

bool nulo(const QVariant& v) { return db::isNull(v) || db::toText(v).trimmed().isEmpty(); }

void chave(db::Query& q, const QVariant& id) {
  if (nulo(id))
    q.paramByName(QStringLiteral("id_lote_entrada")).setNull(db::FieldType::Float);
  else
    q.paramByName(QStringLiteral("id_lote_entrada")).setFloat(db::toFloat(id));
}

// Start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat); empty when
// there is no such process.
QString inicioProcesso(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray stat = f.readAll();
  const int fim = stat.lastIndexOf(')');
  if (fim < 0) return {};
  const QList<QByteArray> campos = stat.mid(fim + 2).split(' ');
  // Fields after the name start at field 3 (state); the start time is field 22.
  if (campos.size() < 20) return {};
  return QString::fromLatin1(campos.at(19));
}

QString hostAtual() {
  static const QString h = QSysInfo::machineHostName().toUpper();
  return h;
}

std::mutex& mutexEmImpressao() {
  static std::mutex m;
  return m;
}
std::multiset<QString>& emImpressaoSet() {
  static std::multiset<QString> s;
  return s;
}

}  // namespace

QString textoSituacao(SituacaoPendente s) {
  switch (s) {
    case SituacaoPendente::Pendente: return QStringLiteral("PENDENTE");
    case SituacaoPendente::Incerta: return QStringLiteral("INCERTA");
    case SituacaoPendente::Impressora: return QStringLiteral("IMPRESSORA");
    case SituacaoPendente::Desfeita: return QStringLiteral("DESFEITA");
    case SituacaoPendente::Estornada: return QStringLiteral("ESTORNADA");
    case SituacaoPendente::Conferida: return QStringLiteral("CONFERIDA");
    case SituacaoPendente::Duvida: return QStringLiteral("DUVIDA");
  }
  return {};
}

QVariant entradaDaEtiqueta(const TEtiqueta& e) {
  if (!nulo(e.idLoteEntradaGerado)) return e.idLoteEntradaGerado;
  return nulo(e.idLoteEntrada) ? QVariant() : e.idLoteEntrada;
}

void RegistraImpressaoPendente(const TEtiqueta& e, db::Database& database) {
  db::Query q(database);
  q.setSql(QStringList{
      QStringLiteral("INSERT /*PRG #8214*/ INTO SAIDA_PRODUCAO.IMPRESSAO_PENDENTE"),
      QStringLiteral("  (ID_LOTE_ENTRADA, NOME_TERMINAL, NUMERO_CAIXA, DATA_REGISTRO, SITUACAO, DATA_SITUACAO, PROCESSO_ESTACAO)"),
      QStringLiteral("VALUES (:id_lote_entrada, :nome_terminal, :numero_caixa, SYSDATE, 'PENDENTE', SYSDATE, :processo)")});
  chave(q, e.idLoteEntradaGerado);
  q.paramByName(QStringLiteral("nome_terminal")).setText(e.nomeTerminal);
  q.paramByName(QStringLiteral("numero_caixa")).setText(e.numeroCaixa);
  q.paramByName(QStringLiteral("processo")).setText(processoEstacaoAtual());
  q.execSql();
}

int LimpaImpressaoPendente(const TEtiqueta& e, db::Database& database) {
  const QVariant id = entradaDaEtiqueta(e);
  db::Query q(database);
  if (!nulo(id)) {
    q.setSql(QStringLiteral("DELETE /*PRG #8214*/ FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE ID_LOTE_ENTRADA = :id_lote_entrada "
                            "AND SITUACAO IN (") + kSituacoesListadas + QStringLiteral(")"));
    chave(q, id);
  } else if (!e.numeroCaixa.trimmed().isEmpty()) {
    // A reprint that carries only the box number (the business key of the entry).
    q.setSql(QStringLiteral("DELETE /*PRG #8214*/ FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE NUMERO_CAIXA = :numero_caixa "
                            "AND SITUACAO IN (") + kSituacoesListadas + QStringLiteral(")"));
    q.paramByName(QStringLiteral("numero_caixa")).setText(e.numeroCaixa.trimmed());
  } else {
    return 0;
  }
  q.execSql();
  return q.rowsAffected();
}

int MarcaEnvioImpressaoPendente(const TEtiqueta& e, db::Database& database) {
  const QVariant id = entradaDaEtiqueta(e);
  if (nulo(id)) return 0;
  db::Query q(database);
  q.setSql(QStringLiteral("UPDATE /*PRG #8214*/ SAIDA_PRODUCAO.IMPRESSAO_PENDENTE SET SITUACAO = 'INCERTA', DATA_SITUACAO = SYSDATE "
                          "WHERE ID_LOTE_ENTRADA = :id_lote_entrada AND SITUACAO = 'PENDENTE'"));
  chave(q, id);
  q.execSql();
  return q.rowsAffected();
}

QString SituacaoImpressaoPendente(const TEtiqueta& e, db::Database& database) {
  const QVariant id = entradaDaEtiqueta(e);
  if (nulo(id)) return {};
  db::Query q(database);
  q.setSql(QStringLiteral("SELECT /*PRG #8214*/ SITUACAO FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE WHERE ID_LOTE_ENTRADA = :id_lote_entrada"));
  chave(q, id);
  q.open();
  return q.isEmpty() ? QString() : q.field(0).asString();
}

void MarcaImpressaoPendente(const TEtiqueta& e, db::Database& database, SituacaoPendente situacao, const QString& motivo) {
  const QVariant id = entradaDaEtiqueta(e);
  if (nulo(id)) return;
  db::Query q(database);
  q.setSql(QStringLiteral("UPDATE /*PRG #8214*/ SAIDA_PRODUCAO.IMPRESSAO_PENDENTE SET SITUACAO = :situacao, MOTIVO = :motivo, "
                          "DATA_SITUACAO = SYSDATE WHERE ID_LOTE_ENTRADA = :id_lote_entrada"));
  q.paramByName(QStringLiteral("situacao")).setText(textoSituacao(situacao));
  q.paramByName(QStringLiteral("motivo")).setText(motivo.left(4000));
  chave(q, id);
  q.execSql();
  if (q.rowsAffected() > 0 || (situacao != SituacaoPendente::Incerta && situacao != SituacaoPendente::Impressora)) return;
  db::Query ins(database);
  ins.setSql(QStringList{
      QStringLiteral("INSERT /*PRG #8214*/ INTO SAIDA_PRODUCAO.IMPRESSAO_PENDENTE"),
      QStringLiteral("  (ID_LOTE_ENTRADA, NOME_TERMINAL, NUMERO_CAIXA, DATA_REGISTRO, SITUACAO, DATA_SITUACAO, MOTIVO, PROCESSO_ESTACAO)"),
      QStringLiteral("VALUES (:id_lote_entrada, :nome_terminal, :numero_caixa, SYSDATE, :situacao, SYSDATE, :motivo, :processo)")});
  chave(ins, id);
  ins.paramByName(QStringLiteral("nome_terminal")).setText(e.nomeTerminal);
  ins.paramByName(QStringLiteral("numero_caixa")).setText(e.numeroCaixa);
  ins.paramByName(QStringLiteral("situacao")).setText(textoSituacao(situacao));
  ins.paramByName(QStringLiteral("motivo")).setText(motivo.left(4000));
  ins.paramByName(QStringLiteral("processo")).setText(processoEstacaoAtual());
  ins.execSql();
}

std::vector<ImpressaoPendente> ListaImpressoesPendentes(db::Database& database, const QString& nomeTerminal) {
  // A box whose recording was in doubt is listed as such once the server has told.
  ResolveDuvidas(database);
  db::Query q(database);
  q.setSql(QStringList{
      QStringLiteral("SELECT /*PRG# 4902*/ p.ID_LOTE_ENTRADA, p.NOME_TERMINAL, p.NUMERO_CAIXA, p.DATA_REGISTRO, p.SITUACAO,"),
      QStringLiteral("       p.MOTIVO, p.PROCESSO_ESTACAO, pr.CODIGO_PRODUTO, le.PESO, NVL(le.ESTORNO, 0) ESTORNO"),
      QStringLiteral("  FROM SAIDA_PRODUCAO.IMPRESSAO_PENDENTE p"),
      QStringLiteral("  JOIN ZENTA_PCP.LOTE_ENTRADA le ON le.ID_LOTE_ENTRADA = p.ID_LOTE_ENTRADA"),
      QStringLiteral("  LEFT JOIN ZENTA_VEN.PRODUTO pr ON pr.SEQUENCIAL_PRODUTO = le.SEQUENCIAL_PRODUTO"),
      QStringLiteral(" WHERE p.NOME_TERMINAL = :nome_terminal"),
      QStringLiteral("   AND p.SITUACAO IN (") + kSituacoesListadas + QStringLiteral(")"),
      QStringLiteral("   AND NVL(le.ESTORNO, 0) IN (0, 2)"),
      QStringLiteral(" ORDER BY p.DATA_REGISTRO, p.ID_LOTE_ENTRADA")});
  q.paramByName(QStringLiteral("nome_terminal")).setText(nomeTerminal);
  q.open();
  std::vector<ImpressaoPendente> lista;
  const QString atual = processoEstacaoAtual();
  for (; !q.eof(); q.next()) {
    ImpressaoPendente p;
    p.idLoteEntrada = q.fieldByName(QStringLiteral("ID_LOTE_ENTRADA")).value();
    p.processoEstacao = q.fieldByName(QStringLiteral("PROCESSO_ESTACAO")).asString();
    p.numeroCaixa = q.fieldByName(QStringLiteral("NUMERO_CAIXA")).asString();
    // A running label job handles it: a job of this process, or another station process of this
    // computer that is still running (its own list shows what it leaves behind).
    if (EntradaEmImpressao::emImpressao(p.numeroCaixa) || (p.processoEstacao != atual && processoEstacaoAtivo(p.processoEstacao)))
      continue;
    p.nomeTerminal = q.fieldByName(QStringLiteral("NOME_TERMINAL")).asString();
    p.dataRegistro = q.fieldByName(QStringLiteral("DATA_REGISTRO")).asDateTime();
    p.situacao = q.fieldByName(QStringLiteral("SITUACAO")).asString();
    p.motivo = q.fieldByName(QStringLiteral("MOTIVO")).asString();
    p.codigoProduto = q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
    p.peso = q.fieldByName(QStringLiteral("PESO")).asFloat();
    p.estornoAguardandoAprovacao = q.fieldByName(QStringLiteral("ESTORNO")).asFloat() == 2;
    lista.push_back(p);
  }
  return lista;
}

namespace {
void fechaLinha(db::Database& database, const QVariant& idLoteEntrada, const QString& situacao, const QString& usuario) {
  db::Query q(database);
  q.setSql(QStringLiteral("UPDATE /*PRG# 4902*/ SAIDA_PRODUCAO.IMPRESSAO_PENDENTE SET SITUACAO = :situacao, DATA_SITUACAO = SYSDATE, "
                          "USUARIO_CONFERENCIA = :usuario, DATA_CONFERENCIA = SYSDATE WHERE ID_LOTE_ENTRADA = :id_lote_entrada "
                          "AND SITUACAO IN (") + kSituacoesListadas + QStringLiteral(")"));
  q.paramByName(QStringLiteral("situacao")).setText(situacao);
  q.paramByName(QStringLiteral("usuario")).setText(usuario);
  chave(q, idLoteEntrada);
  q.execSql();
}
}  // namespace

void ConfereImpressaoPendente(db::Database& database, const QVariant& idLoteEntrada, const QString& usuario) {
  fechaLinha(database, idLoteEntrada, textoSituacao(SituacaoPendente::Conferida), usuario);
}

void EstornaImpressaoPendente(db::Database& database, const QVariant& idLoteEntrada, const QString& usuario) {
  fechaLinha(database, idLoteEntrada, textoSituacao(SituacaoPendente::Estornada), usuario);
}

// ---- Boxes in doubt

namespace {

struct Duvida {
  QString transactionId;
  QVariant idLoteEntrada;
  QString numeroCaixa;
};

std::mutex& mutexDuvidas() {
  static std::mutex m;
  return m;
}
std::vector<Duvida>& duvidas() {
  static std::vector<Duvida> d;
  return d;
}

}  // namespace

QString MensagemGravacaoEmDuvida(const QString& numeroCaixa) {
  return QStringLiteral("Não foi possível confirmar a gravação da caixa ") + numeroCaixa +
         QStringLiteral(": o banco de dados não respondeu a tempo. A etiqueta não foi impressa e nada foi desfeito. "
                        "Se a caixa foi registrada, ela aparecerá \"em dúvida\" na lista de etiquetas pendentes quando o "
                        "banco voltar: confira-a lá antes de pesá-la novamente.");
}

QString MotivoGravacaoEmDuvida() {
  return QStringLiteral("A gravação não teve resposta do banco de dados e o operador foi avisado de que ela estava em "
                        "dúvida; a caixa foi registrada. Confira se a caixa foi pesada novamente antes de imprimir.");
}

void RegistraDuvida(const TEtiqueta& e, const QString& transactionId) {
  std::lock_guard lock(mutexDuvidas());
  duvidas().push_back({transactionId, entradaDaEtiqueta(e), e.numeroCaixa});
}

int ResolveDuvidas(db::Database& database) {
  std::vector<Duvida> fila;
  {
    std::lock_guard lock(mutexDuvidas());
    fila.swap(duvidas());
  }
  std::vector<Duvida> restantes;
  for (const Duvida& d : fila) {
    try {
      switch (db::transactionOutcome(database.connection(), d.transactionId)) {
        case db::TransactionOutcome::Committed: {
          db::Query q(database);
          q.setSql(QStringLiteral("UPDATE /*PRG #8214*/ SAIDA_PRODUCAO.IMPRESSAO_PENDENTE SET SITUACAO = 'DUVIDA', MOTIVO = :motivo, "
                                  "DATA_SITUACAO = SYSDATE WHERE ID_LOTE_ENTRADA = :id_lote_entrada AND SITUACAO IN ('PENDENTE', 'INCERTA')"));
          q.paramByName(QStringLiteral("motivo")).setText(MotivoGravacaoEmDuvida());
          chave(q, d.idLoteEntrada);
          q.execSql();
          qCInfo(lcPendente) << "box" << d.numeroCaixa << "was recorded after all: listed in doubt";
          continue;
        }
        case db::TransactionOutcome::Aborted:
          qCInfo(lcPendente) << "box" << d.numeroCaixa << "was not recorded";
          continue;
        default: break;
      }
    } catch (const std::exception& ex) {
      qCWarning(lcPendente) << "box" << d.numeroCaixa << "still in doubt:" << ex.what();
    }
    restantes.push_back(d);
  }
  std::lock_guard lock(mutexDuvidas());
  auto& todas = duvidas();
  todas.insert(todas.begin(), restantes.begin(), restantes.end());
  return static_cast<int>(todas.size());
}

// ---- Processes

QString processoEstacaoAtual() {
  static const QString atual = [] {
    const qint64 pid = ::getpid();
    return QStringLiteral("%1/%2/%3").arg(hostAtual()).arg(pid).arg(inicioProcesso(pid));
  }();
  return atual;
}

bool processoEstacaoAtivo(const QString& processo) {
  const QStringList partes = processo.split(QLatin1Char('/'));
  if (partes.size() != 3 || partes[0] != hostAtual()) return false;
  bool ok = false;
  const qint64 pid = partes[1].toLongLong(&ok);
  if (!ok || pid <= 0) return false;
  const QString inicio = inicioProcesso(pid);
  return !inicio.isEmpty() && inicio == partes[2];
}

EntradaEmImpressao::EntradaEmImpressao(const QString& numeroCaixa) : caixa_(numeroCaixa.trimmed()) {
  if (caixa_.isEmpty()) return;
  std::lock_guard lock(mutexEmImpressao());
  emImpressaoSet().insert(caixa_);
}

EntradaEmImpressao::~EntradaEmImpressao() {
  if (caixa_.isEmpty()) return;
  std::lock_guard lock(mutexEmImpressao());
  auto& s = emImpressaoSet();
  const auto it = s.find(caixa_);
  if (it != s.end()) s.erase(it);
}

EntradaEmImpressao::EntradaEmImpressao(EntradaEmImpressao&& o) noexcept : caixa_(std::move(o.caixa_)) { o.caixa_.clear(); }

EntradaEmImpressao& EntradaEmImpressao::operator=(EntradaEmImpressao&& o) noexcept {
  if (this != &o) {
    EntradaEmImpressao antigo(std::move(*this));
    caixa_ = std::move(o.caixa_);
    o.caixa_.clear();
  }
  return *this;
}

bool EntradaEmImpressao::emImpressao(const QString& numeroCaixa) {
  const QString caixa = numeroCaixa.trimmed();
  std::lock_guard lock(mutexEmImpressao());
  return !caixa.isEmpty() && emImpressaoSet().count(caixa) > 0;
}

}  // namespace labels
