// Production programmes ("ordens de produção"): their state under production control
// (ZENTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP), their visibility in a shift
// (ZENTA_PCP.PKG_LINHA_PRODUCAO) and their closing (ZENTA_PCP.PKG_TABELA_PCP).
#include "erp/units/common.h"
#include "platform/db/plant_file.h"
#include "platform/db/value.h"

#include <QTime>

namespace erp::units {

namespace {

// The newest open hours row of a programme: its SITUACAO, or null.
QVariant situacaoAberta(db::Connection& c, qint64 idTabelaPcp) {
  const db::Rows r = c.select(
      QStringLiteral("SELECT SITUACAO FROM ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP "
                     "WHERE ID_TABELA_PCP = :id AND DATA_FIM IS NULL "
                     "ORDER BY DATA_INICIO DESC, ID_HISTORICO_HORAS_TABELA_PCP DESC"),
      {{QStringLiteral("id"), idTabelaPcp}});
  return r.empty() ? QVariant() : r.rows[0][0];
}

// Minutes since midnight of an "HH24:MI" text; -1 when it is not one.
int minutos(const QString& hhmi) {
  const QTime t = QTime::fromString(hhmi.trimmed(), QStringLiteral("HH:mm"));
  return t.isValid() ? t.hour() * 60 + t.minute() : -1;
}

// True when `agora` (minutes) falls in [inicio, fim), shifts crossing midnight included.
bool dentroDoTurno(int agora, int inicio, int fim) {
  if (inicio < 0 || fim < 0) return false;
  if (inicio == fim) return true;   // a 24-hour shift
  if (inicio < fim) return agora >= inicio && agora < fim;
  return agora >= inicio || agora < fim;
}

}  // namespace

void registerPkgTabelaPcp() {
  auto& units = db::StoredUnits::instance();

  // SITUACAO_TABELA_PCP(id_tabela_pcp): state of the programme under production control:
  //   'Encerrada'    closed (DATA_ENCERRAMENTO set or SITUACAO 'E');
  //   'Inativa'      SITUACAO 'I';
  //   'Iniciada'     an open hours row (DATA_FIM null) with SITUACAO 'A' (running) or 'S' (set-up);
  //   'Pausada'      an open hours row with another SITUACAO (paused);
  //   'Interrompida' hours recorded, none open;
  //   'Não iniciada' no hours recorded.
  // Null for a null or unknown programme.
  units.addFunction(QStringLiteral("ZENTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP"),
                    [](db::UnitCall& call) -> QVariant {
                      if (nulo(call.arg(0))) return {};
                      const qint64 id = inteiro(call.arg(0));
                      const db::Rows t = call.connection.select(
                          QStringLiteral("SELECT SITUACAO, DATA_ENCERRAMENTO FROM ZENTA_PCP.TABELA_PCP "
                                         "WHERE ID_TABELA_PCP = :id"),
                          {{QStringLiteral("id"), id}});
                      if (t.empty()) return {};
                      const QString situacao = texto(t.rows[0][0]).trimmed().toUpper();
                      if (!nulo(t.rows[0][1]) || situacao == QLatin1String("E")) return QStringLiteral("Encerrada");
                      if (situacao == QLatin1String("I")) return QStringLiteral("Inativa");
                      const QVariant aberta = situacaoAberta(call.connection, id);
                      if (!nulo(aberta)) {
                        const QString s = texto(aberta).trimmed().toUpper();
                        return (s == QLatin1String("A") || s == QLatin1String("S")) ? QStringLiteral("Iniciada")
                                                                                  : QStringLiteral("Pausada");
                      }
                      const db::Rows h = call.connection.select(
                          QStringLiteral("SELECT 1 FROM ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP WHERE ID_TABELA_PCP = :id"),
                          {{QStringLiteral("id"), id}});
                      return h.empty() ? QStringLiteral("Não iniciada") : QStringLiteral("Interrompida");
                    });

  // SITUACAO_HISTORICO(id_tabela_pcp): SITUACAO of the programme's newest open hours row ('A'
  // running, 'S' set-up, 'P' paused); null when no hours row is open.
  units.addFunction(QStringLiteral("ZENTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO"),
                    [](db::UnitCall& call) -> QVariant {
                      if (nulo(call.arg(0))) return {};
                      return situacaoAberta(call.connection, inteiro(call.arg(0)));
                    });

  // VISUALIZAOPTURNO(id_tabela_pcp, id_linha_producao, tipo): 1 when the programme may be
  // produced on the line by the session user now, null otherwise. The shift that applies is the
  // programme's (TABELA_PCP.ID_TURNO), else the user's shift on the line
  // (USUARIO_LINHA_PRODUCAO.ID_TURNO); none means any time. A programme of another line, or whose
  // shift differs from the user's, is not visible. With tipo 'I' (instant) the database clock
  // must also fall within the shift's hours; other values check only the shift assignment.
  units.addFunction(QStringLiteral("ZENTA_PCP.PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO"),
                    [](db::UnitCall& call) -> QVariant {
                      if (nulo(call.arg(0))) return {};
                      db::Connection& c = call.connection;
                      const db::Rows t = c.select(
                          QStringLiteral("SELECT ID_LINHA_PRODUCAO, ID_TURNO FROM ZENTA_PCP.TABELA_PCP "
                                         "WHERE ID_TABELA_PCP = :id"),
                          {{QStringLiteral("id"), inteiro(call.arg(0))}});
                      if (t.empty()) return {};
                      const QVariant linhaOrdem = t.rows[0][0];
                      const QVariant linha = nulo(call.arg(1)) ? linhaOrdem : call.arg(1);
                      if (!nulo(linhaOrdem) && !nulo(call.arg(1)) && inteiro(linhaOrdem) != inteiro(call.arg(1)))
                        return {};
                      QVariant turnoUsuario;
                      if (!nulo(linha)) {
                        const db::Rows u = c.select(
                            QStringLiteral("SELECT ID_TURNO FROM ZENTA_PCP.USUARIO_LINHA_PRODUCAO "
                                           "WHERE ID_LINHA_PRODUCAO = :linha AND UPPER(USUARIO) = :usuario"),
                            {{QStringLiteral("linha"), inteiro(linha)}, {QStringLiteral("usuario"), usuario(c)}});
                        if (!u.empty()) turnoUsuario = u.rows[0][0];
                      }
                      const QVariant turnoOrdem = t.rows[0][1];
                      if (!nulo(turnoOrdem) && !nulo(turnoUsuario) && inteiro(turnoOrdem) != inteiro(turnoUsuario))
                        return {};
                      const QVariant turno = nulo(turnoOrdem) ? turnoUsuario : turnoOrdem;
                      if (nulo(turno)) return 1;
                      if (texto(call.arg(2)).trimmed().toUpper() != QLatin1String("I")) return 1;
                      const db::Rows h = c.select(
                          QStringLiteral("SELECT HORA_INICIO, HORA_FIM FROM ZENTA_PCP.TURNO WHERE ID_TURNO = :turno"),
                          {{QStringLiteral("turno"), inteiro(turno)}});
                      if (h.empty()) return {};
                      const QTime agora = c.plant().clock().now().time();
                      const int m = agora.hour() * 60 + agora.minute();
                      return dentroDoTurno(m, minutos(texto(h.rows[0][0])), minutos(texto(h.rows[0][1])))
                                 ? QVariant(1)
                                 : QVariant();
                    });

  // ENCERRA_ORDEM_PRODUCAO(id_tabela_pcp): closes the programme when everything is produced.
  // Every item not concluded whose produced quantity (boxes for unit 'U', else kg, of the
  // production entries with PRODUCAO = 1) has reached a positive QUANTIDADE_PRODUZIR is
  // concluded ('C'); when the programme has items and none is left active or paused, it is closed
  // (SITUACAO 'E', DATA_ENCERRAMENTO, USUARIO_ENCERRAMENTO) and its open hours rows are ended.
  // A closed programme is left as it is. Raises ORA-20030 for an unknown programme. The caller
  // commits.
  units.addProcedure(QStringLiteral("ZENTA_PCP.PKG_TABELA_PCP.ENCERRA_ORDEM_PRODUCAO"),
                     [](db::UnitCall& call) -> QVariant {
                       if (nulo(call.arg(0))) raise(20030, QStringLiteral("Ordem de Produção não informada!"));
                       db::Connection& c = call.connection;
                       const qint64 id = inteiro(call.arg(0));
                       const db::Params pid{{QStringLiteral("id"), id}};
                       const db::Rows t = c.select(
                           QStringLiteral("SELECT SITUACAO, DATA_ENCERRAMENTO FROM ZENTA_PCP.TABELA_PCP "
                                          "WHERE ID_TABELA_PCP = :id"),
                           pid);
                       if (t.empty()) raise(20030, QStringLiteral("Ordem de Produção %1 não encontrada!").arg(id));
                       if (!nulo(t.rows[0][1]) || texto(t.rows[0][0]).trimmed().toUpper() == QLatin1String("E"))
                         return {};

                       const db::Rows itens = c.select(
                           QStringLiteral("SELECT I.ID_ITEM_TABELA_PCP, I.TIPO_UNIDADE_MEDIDA, I.QUANTIDADE_PRODUZIR, "
                                          "(SELECT COUNT(1) FROM ZENTA_PCP.LOTE_ENTRADA L "
                                          "  WHERE L.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND L.PRODUCAO = 1) CAIXAS, "
                                          "(SELECT SUM(L.PESO) FROM ZENTA_PCP.LOTE_ENTRADA L "
                                          "  WHERE L.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND L.PRODUCAO = 1) PESO "
                                          "FROM ZENTA_PCP.ITEM_TABELA_PCP I "
                                          "WHERE I.ID_TABELA_PCP = :id AND NVL(I.SITUACAO, 'A') <> 'C'"),
                           pid);
                       for (const auto& row : itens.rows) {
                         const double planejado = numero(row[2]);
                         const bool unidades = texto(row[1]).trimmed().toUpper() == QLatin1String("U");
                         const double produzido = unidades ? numero(row[3]) : numero(row[4]);
                         if (planejado > 0 && produzido >= planejado)
                           c.execute(QStringLiteral("UPDATE ZENTA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C' "
                                                    "WHERE ID_ITEM_TABELA_PCP = :item"),
                                     {{QStringLiteral("item"), row[0]}});
                       }
                       const db::Rows resumo = c.select(
                           QStringLiteral("SELECT COUNT(1), SUM(CASE WHEN NVL(SITUACAO, 'A') <> 'C' THEN 1 ELSE 0 END) "
                                          "FROM ZENTA_PCP.ITEM_TABELA_PCP WHERE ID_TABELA_PCP = :id"),
                           pid);
                       if (resumo.empty() || inteiro(resumo.rows[0][0]) == 0 || inteiro(resumo.rows[0][1]) > 0)
                         return {};
                       const QString agoraTexto = agora(c);
                       c.execute(QStringLiteral("UPDATE ZENTA_PCP.TABELA_PCP SET SITUACAO = 'E', "
                                                "DATA_ENCERRAMENTO = :agora, USUARIO_ENCERRAMENTO = :usuario "
                                                "WHERE ID_TABELA_PCP = :id"),
                                 {{QStringLiteral("agora"), agoraTexto},
                                  {QStringLiteral("usuario"), usuario(c)},
                                  {QStringLiteral("id"), id}});
                       c.execute(QStringLiteral("UPDATE ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP SET DATA_FIM = :agora "
                                                "WHERE ID_TABELA_PCP = :id AND DATA_FIM IS NULL"),
                                 {{QStringLiteral("agora"), agoraTexto}, {QStringLiteral("id"), id}});
                       return {};
                     });
}

}  // namespace erp::units
