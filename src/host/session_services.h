#pragma once
// Session services: small stateless operations every screen uses. Each one that touches the
// database runs one statement on a short-lived query of the calling thread's connection of the
// library's database component, and frees it also when the statement fails.
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace db {
class Database;
}

namespace host {

// The library's database component (`Database1`, alias Data_Base) that every query runs on.
db::Database& dataBase();

QDateTime DataHoraServidor();
QString UsuarioAtual();
int EmpresaAtual();
// The company of the session: the one the host chose at login (or the library's own connection
// was opened for, or SetEmpresa switched to) holds for the whole session and on every connection
// of it, whichever thread opens it. 0 while none was chosen: the database's own answer stands.
void definirEmpresaSessao(int empresa);
int empresaSessao();
// Makes the calling thread's connection work for the session's company (once per connection).
void aplicarEmpresaSessao();
QString NomeEmpresa(double codigoEmpresa);
QVariant LeConfiguracao(const QString& coluna);
QVariant BuscaValor(const QString& tabela, const QString& colunas, const QString& colunaChave, const QVariant& valorChave,
                    const QString& condicaoExtra = {});
double ProximoSequencial(const QString& sequencia);
// The error ProximoSequencial raises when drawing failed with `causa`: "Sequence <name> não
// existe!" for the operator, or a text that says the disk is full when it is; the database's own
// error is the detail (shown as technical information) and is written to the log.
db::Error ErroProximoSequencial(const QString& sequencia, const std::exception& causa);
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const QVariant& valor);
void AlternaBlocosSQL(db::Query& query, const QStringList& blocos, bool ativar);
QString AlternaBlocosTexto(const QString& sql, const QStringList& blocos, bool ativar);
QString SubstituiTodos(const QString& texto, const QString& procurado, const QString& substituto);
void SubstituiNasLinhasSQL(db::Query& query, const QString& procurado, const QString& substituto);
QString NomeEstacao();
void MarcaUsoLayout(db::Database& database, double idLayout);
QString HexParaTexto(const QString& hex);
QString ValorAposIgual(const QString& texto);
void HabilitaControles(QWidget* container, bool habilitar);

// The computer's own name in upper case (the fallback of NomeEstacao).
QString NomeComputador();

}  // namespace host
