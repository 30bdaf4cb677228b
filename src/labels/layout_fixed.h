#pragma once
// Field-table layouts: a layout of ZENTA_VEN.LAYOUT_EXP whose lines (LAYOUT_EXP_REGISTRO) and
// fields (LAYOUT_EXP_CAMPO) describe a print file. The database does all the formatting: the
// field table becomes one formatting SELECT wrapped around the layout's data query, and the
// renderer only writes the returned strings, one line of the print file per run of columns of
// the same layout line.
//
//   ImprimeLayoutCampos(database, etiqueta, layout, canal)
//     -> print file (or, for layouts with "U" fields, one text) sent to etiqueta.portaImpressora
//     -> ResultadoLayout{impresso, motivo}
//
// Failures reach the label job through its CanalJob: the messages, the undo of the label with
// its reason, and the result. Runs on any thread: every statement runs on `database` on the
// calling thread's connection, the session services on that thread as well.
#include "labels/etiqueta.h"
#include "labels/layout_exp.h"
#include "platform/db/connection.h"
#include "platform/print/transport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

namespace db {
class Database;
}

namespace labels {

// Undo reasons handed to the label job.
inline const QString MotivoDadosVazios = QStringLiteral("02-");          // + the empty-data message
inline const QString MotivoErroLayout = QStringLiteral("03-");           // + the render error message
inline const QString MotivoFalhaImpressao = QStringLiteral("04-Falha na impressão");

// How a renderer reaches the label job. Every member may be left empty.
struct CanalJob {
  // The standard message: text, font size, error sound. The job shows it on the UI thread and
  // returns when it was closed. Empty: the prompter's standard message on the calling thread.
  std::function<void(const QString& texto, int tamanhoFonte, bool somErro)> mostraMensagem;
  // The job's DesfazEtiqueta with the reason. Called at most once per rendering. Its errors are
  // not caught (they end the job); the print file is still deleted.
  std::function<void(const QString& motivo)> desfazEtiqueta;
  // Runs once the label is rendered, right before the transport (the job's slaughter-record
  // flag). Not called when the rendering failed. Its errors are not caught.
  std::function<void()> antesDoEnvio;
};

struct ResultadoLayout {
  bool impresso = false;   // the label was handed to the printer completely
  QString motivo;          // the undo reason given to desfazEtiqueta; empty when none
  // What the transport said. Unknown (the printer did not confirm the label) and PrinterFault
  // (it took the label and reported a fault) are not undone: the label may still come out.
  print::Delivery entrega = print::Delivery::NotSent;
  QString detalheEntrega;
};

// Renders the field-table layout `layout` (already read, see LeLayoutExp) for the label and sends
// it: a print file to EnviaArquivoSpooler (etiqueta.usaSpoolImpressora) or EnviaArquivoPorta, or
// in direct mode one text to EnviaTextoPorta. The print file is deleted in every case.
//   empty data          -> not printed, reason "02-" + message (message [20])
//   any render error    -> not printed, reason "03-" + message (message [9, error sound])
//   transport failure   -> not printed, reason "04-Falha na impressão" (the transport's message)
//   not confirmed, or the printer reported a fault after taking it -> not printed, not undone
//                          (entrega Unknown / PrinterFault, the transport's message)
ResultadoLayout ImprimeLayoutCampos(db::Database& database, const TEtiqueta& etiqueta, const TLayoutExp& layout,
                                    const CanalJob& canal = {});

// ---- The pieces, for the renderer and its tests.

// An error of the rendering; its text ends the "Erro ao Imprimir Etiqueta..." message.
class ErroLayout : public std::runtime_error {
 public:
  explicit ErroLayout(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

// One field row of the layout, as read with its line.
struct CampoLayout {
  QVariant ordemRegistro;        // the line's ORDEM
  QString tipo;                  // "V" column, "U" column of hexadecimal text, else literal
  QString formato;               // Oracle format model of numbers and dates
  QVariant tamanho;              // width
  QString conteudo;              // column name or literal text
  QVariant eliminaEspacoVazio;   // 1 = trim instead of padding
  QVariant fixo;                 // the line's FIXO: 1 = fixed-width line
};

// A label rendered by the database, before it is written or sent.
struct EtiquetaRenderizada {
  bool vazia = false;              // the formatting SELECT returned no row
  bool direto = false;             // direct mode: a "U" field; `texto` holds the label
  QStringList linhas;              // file mode: the lines of the print file
  QString texto;                   // direct mode: the whole label, without line breaks
  QString sqlFormatacao;           // the statement that was run
  // The data query's parameters as they were bound, by name as written in the query.
  std::vector<std::pair<QString, QVariant>> parametros;
};

// Steps 3 to 9 of the rendering without any side effect: the data query (the record's
// sqlFixaImpressao when not blank, else the layout's SQL) with the label's values, the formatting
// SELECT of the layout's fields, and its rows as lines or text. Throws on any error (ErroLayout,
// ErroParametro, db::Error).
EtiquetaRenderizada RenderizaLayoutCampos(db::Database& database, const TEtiqueta& etiqueta, const TLayoutExp& layout);

// The field rows of a layout, in line order and then field order.
std::vector<CampoLayout> LeCamposLayout(db::Database& database, double idLayout);

// The column expression of one field for the formatting SELECT, against the columns of the data
// query; empty when the field yields no column (a column of another type than number, date or
// text). A "U" field sets `impressaoDireta`. Throws ErroLayout when a "V"/"U" field names no
// column of the data query (names must match exactly, letter case included).
QString MontaColunaFormatada(const CampoLayout& campo, const std::vector<db::Column>& colunasDados, bool& impressaoDireta);

// The statement run for the label: "SELECT " + expressions + "   FROM (" + data query + ")", or
// "SELECT NULL LINHA FROM (" + data query + ")" when no field gave an expression.
QString MontaSelectFormatacao(const QStringList& expressoes, const QString& sqlDados);

// The print folder: ZENTA/ under the temporary folder (created when missing).
QString PastaImpressao();
// A print file name that does not exist yet: "etiqueta_" + box number, else with the time stamp
// "DDMMYY_HH_NN_SS" appended; throws ErroLayout when the name still exists after 11 renamings.
// Characters that would leave the folder ('/', '\\') are replaced by '_'.
QString NomeArquivoImpressao(const QString& pasta, const QString& numeroCaixa,
                             const std::function<QDateTime()>& agora = {});

// File mode: the lines of the print file for the rows of the formatting SELECT (one line per run
// of columns with the same line name, trimmed).
QStringList LinhasArquivo(const db::Rows& formatadas);
// Direct mode: every value of every row, without separators, "UNICODE" columns decoded.
QString TextoDireto(const db::Rows& formatadas);

// The two messages of the renderer.
QString MensagemDadosVazios(double idLayout, const std::vector<std::pair<QString, QVariant>>& parametros);
QString MensagemErroLayout(double idLayout, const QString& descricao, const QString& erro);
QString MensagemLayoutInativo(double idLayout);

}  // namespace labels
