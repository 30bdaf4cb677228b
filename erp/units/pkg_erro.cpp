// ZENTA.PKG_ERRO: operator texts for database errors.
#include "erp/units/common.h"
#include "erp/units/mensagem_erro.h"

#include <QRegularExpression>
#include <QStringList>

namespace erp {

namespace {

// "ZENTA_PCP__LOTE_ENTRADA" -> "ZENTA_PCP.LOTE_ENTRADA"; other names unchanged.
QString nomeTabela(QString stored) {
  static const QRegularExpression schema(
      QStringLiteral("^(ZENTA|ZENTA_PCP|ZENTA_VEN|ZENTA_FIS|ZENTA_RH|ZENTA_MAT|ZENTA_PEC|ZENTA_FIN)__(.+)$"),
      QRegularExpression::CaseInsensitiveOption);
  stored = stored.trimmed();
  const auto m = schema.match(stored);
  return m.hasMatch() ? m.captured(1).toUpper() + QLatin1Char('.') + m.captured(2).toUpper() : stored.toUpper();
}

// "T.A, T.B" (SQLite) -> table "T" and columns "A, B".
void tabelaColunas(const QString& lista, QString& tabela, QString& colunas) {
  QStringList cols;
  for (const QString& item : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString t = item.trimmed();
    const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
      cols << t.toUpper();
      continue;
    }
    tabela = nomeTabela(t.left(dot));
    cols << t.mid(dot + 1).toUpper();
  }
  colunas = cols.join(QStringLiteral(", "));
}

// "("ZENTA_PCP"."LOTE_ENTRADA"."PESO")" (Oracle) -> table and column.
void tabelaColunaOracle(const QString& texto, QString& tabela, QString& coluna) {
  static const QRegularExpression nome(QStringLiteral("\\(\"([^\"]+)\"\\.\"([^\"]+)\"\\.\"([^\"]+)\"\\)"));
  const auto m = nome.match(texto);
  if (m.hasMatch()) {
    tabela = m.captured(1) + QLatin1Char('.') + m.captured(2);
    coluna = m.captured(3);
  }
}

QString semTabela(const QString& tabela) { return tabela.isEmpty() ? QStringLiteral("no cadastro") : tabela; }

}  // namespace

QString mensagemErroOperador(const QString& textoErro) {
  const QString texto = textoErro.trimmed();
  if (texto.isEmpty()) return {};

  // Application errors of the ERP's packages: their own text, without the code and the
  // ORA-06512 call stack lines that Oracle appends.
  static const QRegularExpression aplicacao(QStringLiteral("ORA-20\\d{3}:\\s*"));
  const auto app = aplicacao.match(texto);
  if (app.hasMatch()) {
    QString msg = texto.mid(app.capturedEnd());
    static const QRegularExpression pilha(QStringLiteral("\\s*ORA-\\d{5}:.*$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    msg.remove(pilha);
    msg = msg.trimmed();
    if (!msg.isEmpty()) return msg;
  }

  static const QRegularExpression unico(QStringLiteral("UNIQUE constraint failed:\\s*([^\\r\\n]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression naoNulo(QStringLiteral("NOT NULL constraint failed:\\s*([^\\r\\n]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression checagem(QStringLiteral("CHECK constraint failed:\\s*([^\\r\\n]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression unicoOra(QStringLiteral("ORA-00001:[^(]*\\(([^)]*)\\)"));
  static const QRegularExpression checagemOra(QStringLiteral("ORA-02290:[^(]*\\(([^)]*)\\)"));

  if (auto m = unico.match(texto); m.hasMatch()) {
    QString tabela, colunas;
    tabelaColunas(m.captured(1), tabela, colunas);
    return QStringLiteral("Registro já cadastrado! Já existe um registro %1 com o mesmo valor de %2.")
        .arg(tabela.isEmpty() ? QStringLiteral("igual") : QStringLiteral("em ") + tabela, colunas);
  }
  if (auto m = unicoOra.match(texto); m.hasMatch())
    return QStringLiteral("Registro já cadastrado! A regra de unicidade %1 não permite valores repetidos.")
        .arg(m.captured(1));
  if (auto m = naoNulo.match(texto); m.hasMatch()) {
    QString tabela, colunas;
    tabelaColunas(m.captured(1), tabela, colunas);
    return QStringLiteral("Campo obrigatório não informado: %1 (%2).").arg(colunas, semTabela(tabela));
  }
  if (texto.contains(QLatin1String("ORA-01400")) || texto.contains(QLatin1String("ORA-01407"))) {
    QString tabela, coluna;
    tabelaColunaOracle(texto, tabela, coluna);
    return QStringLiteral("Campo obrigatório não informado: %1 (%2).")
        .arg(coluna.isEmpty() ? QStringLiteral("?") : coluna, semTabela(tabela));
  }
  if (texto.contains(QLatin1String("ORA-02292")))
    return QStringLiteral("O registro não pode ser excluído ou alterado: existem registros que dependem dele.");
  if (texto.contains(QLatin1String("ORA-02291")))
    return QStringLiteral("O registro informado não existe no cadastro relacionado. Verifique os códigos informados.");
  if (texto.contains(QLatin1String("FOREIGN KEY constraint failed"), Qt::CaseInsensitive))
    return QStringLiteral("Operação não permitida: o registro está relacionado a outro cadastro "
                          "(registro relacionado inexistente ou registros dependentes).");
  if (auto m = checagem.match(texto); m.hasMatch())
    return QStringLiteral("Valor inválido: a regra de validação %1 do cadastro não foi atendida.")
        .arg(m.captured(1).trimmed());
  if (auto m = checagemOra.match(texto); m.hasMatch())
    return QStringLiteral("Valor inválido: a regra de validação %1 do cadastro não foi atendida.")
        .arg(m.captured(1).trimmed());

  const QString minusculo = texto.toLower();
  if (minusculo.contains(QLatin1String("database is locked")) || minusculo.contains(QLatin1String("table is locked")) ||
      minusculo.contains(QLatin1String("schema is locked")) || minusculo.contains(QLatin1String("database is busy")) ||
      minusculo.contains(QLatin1String("sqlite_busy")) || minusculo.contains(QLatin1String("sqlite_locked")) ||
      texto.contains(QLatin1String("ORA-00054")) || texto.contains(QLatin1String("ORA-00060")) ||
      texto.contains(QLatin1String("ORA-04021")))
    return QStringLiteral("O banco de dados está ocupado por outra operação. Aguarde alguns instantes e tente novamente.");
  if (minusculo.contains(QLatin1String("database or disk is full")) || texto.contains(QLatin1String("ORA-01653")) ||
      texto.contains(QLatin1String("ORA-01654")))
    return QStringLiteral("Não há espaço para gravar no banco de dados. Informe o suporte técnico.");
  if (minusculo.contains(QLatin1String("readonly database")) || minusculo.contains(QLatin1String("read-only")))
    return QStringLiteral("O banco de dados está disponível somente para leitura. Informe o suporte técnico.");
  if (minusculo.contains(QLatin1String("unable to open database")) || minusculo.contains(QLatin1String("disk i/o error")) ||
      minusculo.contains(QLatin1String("malformed")) || minusculo.contains(QLatin1String("file is not a database")) ||
      texto.contains(QLatin1String("ORA-03113")) || texto.contains(QLatin1String("ORA-03114")) ||
      texto.contains(QLatin1String("ORA-12541")) || texto.contains(QLatin1String("ORA-12170")))
    return QStringLiteral("Não foi possível acessar o banco de dados. Verifique a conexão e informe o suporte técnico.");

  // Other technical errors of the database: nothing the operator can fix.
  static const QStringList tecnicos = {
      QStringLiteral("no such table"),     QStringLiteral("no such column"), QStringLiteral("no such function"),
      QStringLiteral("syntax error"),      QStringLiteral("sql logic error"), QStringLiteral("datatype mismatch"),
      QStringLiteral("bad parameter or other api misuse"), QStringLiteral("misuse"),
      QStringLiteral("no such unit"),      QStringLiteral("unsupported"),     QStringLiteral("no such sequence"),
      QStringLiteral("not an error"),      QStringLiteral("constraint failed"),
      QStringLiteral("ambiguous column"),  QStringLiteral("wrong number of arguments"),
  };
  static const QRegularExpression codigoOra(QStringLiteral("\\bORA-\\d{5}\\b"));
  bool tecnico = codigoOra.match(texto).hasMatch();
  for (const QString& t : tecnicos) tecnico = tecnico || minusculo.contains(t);
  if (tecnico)
    return QStringLiteral("Não foi possível concluir a operação no banco de dados. Informe o suporte técnico "
                          "(use \"Copiar informações técnicas\" para enviar os detalhes).");

  // Messages of the application itself pass unchanged.
  return texto;
}

namespace units {

void registerPkgErro() {
  // MENSAGEM_ERRO(texto): operator text for the message of a database error; see
  // erp::mensagemErroOperador.
  db::StoredUnits::instance().addFunction(
      QStringLiteral("ZENTA.PKG_ERRO.MENSAGEM_ERRO"), [](db::UnitCall& call) -> QVariant {
        if (nulo(call.arg(0))) return {};
        const QString msg = mensagemErroOperador(texto(call.arg(0)));
        return msg.isEmpty() ? QVariant() : QVariant(msg);
      });
}

}  // namespace units

}  // namespace erp
