/*
 * Dialog that asks for a production lot, checks it against the lots the database user may use and
 * puts it into the station's state. Typing, the F3 lookup and OK all end in validarLote(), the one
 * place that writes the lot and its rules to tela_.estado. Leaving the field validates early,
 * while done() validates again and keeps the dialog open on a refusal. botaoSaida tells the caller
 * how it ended.
 */
#include "station/lotes/altera_lote.h"

#include "host/error_form.h"
#include "host/session_services.h"
#include "lookup/lookup_dialog.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "station/tela/impressao_etiquetas.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

namespace {

// Makes an SQL string literal by doubling inner quotes: O'X becomes 'O''X'. It works on a copy
// because replace() changes the string in place.
QString citar(const QString& texto) { return QLatin1Char('\'') + QString(texto).replace('\'', QStringLiteral("''")) + QLatin1Char('\''); }

}  // namespace

TF_ImpressaoEtiquetasAlteraLote::TF_ImpressaoEtiquetasAlteraLote(TF_ImpressaoEtiquetas& tela, QWidget* parent)
    : ui::TFilter5(parent), Q_ParametroLote(host::dataBase()), tela_(tela) {
  setObjectName(QStringLiteral("TF_ImpressaoEtiquetasAlteraLote"));
  setWindowTitle(QStringLiteral("Informe o Lote"));
  auto* grade = new QGridLayout;
  clientLayout()->addLayout(grade);
  grade->addWidget(new QLabel(QStringLiteral("Lote"), this), 0, 0);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  QFont f = Edit1->font();
  f.setPointSize(16);
  Edit1->setFont(f);
  grade->addWidget(Edit1, 0, 1);
  SpeedButton3 = new QToolButton(this);
  SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
  SpeedButton3->setText(QStringLiteral("..."));
  SpeedButton3->setToolTip(QStringLiteral("Pesquisa Lote (F3)"));
  grade->addWidget(SpeedButton3, 0, 2);
  Label16 = new QLabel(this);
  Label16->setObjectName(QStringLiteral("Label16"));
  grade->addWidget(Label16, 1, 0, 1, 3);
  CheckBox1 = new QCheckBox(QStringLiteral("Alterar Definitivo"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  grade->addWidget(CheckBox1, 2, 0, 1, 3);
  // A lot counts only for this company, origin and operation, and only if it is linked to the
  // connected database user; the lookup in SpeedButton3Click() repeats these conditions and should
  // change together with them.
  Q_ParametroLote.setSql(QStringLiteral(
      "SELECT /*PRG# 4902*/ PL.ID_PARAMETRO_LOTE, PL.NUMERO_LOTE, PL.DESCRICAO, PL.VALIDA_PESO, PL.VALIDA_QTDE_PECA"
      " FROM ZENTA_PCP.PARAMETRO_LOTE PL WHERE PL.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PL.NUMERO_LOTE = :NUMERO_LOTE"
      " AND PL.ORIGEM = :ORIGEM AND PL.OPERACAO = :OPERACAO AND EXISTS (SELECT 1 FROM ZENTA_PCP.PARAMETRO_LOTE_USUARIO U"
      "   WHERE U.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE AND U.USUARIO = TRIM(USER))"));
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { host::guarded([this] { SpeedButton3Click(); }); });
  // F3 and the loss of focus are caught in eventFilter(), which needs this registration.
  Edit1->installEventFilter(this);
  resize(420, 160);
}

bool TF_ImpressaoEtiquetasAlteraLote::validarLote() {
  EstadoEstacao& s = tela_.estado;
  if (Edit1->text().trimmed().isEmpty()) Edit1->setText(QStringLiteral("0"));
  db::Query& q = Q_ParametroLote;
  q.close();
  q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(host::EmpresaAtual());
  q.paramByName(QStringLiteral("NUMERO_LOTE")).setFloat(Edit1->text().trimmed().toDouble());
  q.paramByName(QStringLiteral("ORIGEM")).setText(s.Origem);
  q.paramByName(QStringLiteral("OPERACAO")).setText(s.Operacao);
  q.open();
  if (q.isEmpty()) {
    ui::StationMessage m;
    m.panel = QStringLiteral("Lote inválido ou não permitido para o usuário!");
    m.panelColor = QColor(Qt::red);
    ui::prompter().stationMessage(m);
    Edit1->setFocus();
    return false;
  }
  // The state is written only once a row is found, so a refused lot leaves the previous one and
  // its checks in force.
  s.parametro_lote = q.fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).asFloat();
  s.valida_qtde_peca = q.fieldByName(QStringLiteral("VALIDA_QTDE_PECA")).asFloat() == 1;
  s.validaPesoMinimoMaximo = q.fieldByName(QStringLiteral("VALIDA_PESO")).asFloat() == 1;
  const QString numero = q.fieldByName(QStringLiteral("NUMERO_LOTE")).asString();
  const QString descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
  tela_.mostrarLote(numero, descricao);
  Label16->setText(descricao);
  return true;
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton3Click() {
  const EstadoEstacao& s = tela_.estado;
  // The lookup takes plain SQL: the station's own values go in quoted.
  const QString sql =
      QStringLiteral("SELECT PL.NUMERO_LOTE \"Número do Lote\", PL.DESCRICAO \"Descrição\" FROM ZENTA_PCP.PARAMETRO_LOTE PL"
                     " WHERE PL.CODIGO_EMPRESA = %1 AND PL.ORIGEM = %2 AND PL.OPERACAO = %3"
                     " AND EXISTS (SELECT 1 FROM ZENTA_PCP.PARAMETRO_LOTE_USUARIO U"
                     " WHERE U.ID_PARAMETRO_LOTE = PL.ID_PARAMETRO_LOTE AND U.USUARIO = TRIM(USER))")
          .arg(host::EmpresaAtual())
          .arg(citar(s.Origem), citar(s.Operacao));
  QVariant escolhido;
  bool ok = false;
  // Uses the shared lookup dialog when there is one, otherwise a local one for this call.
  if (lookup::TF_PesquisaGlobal5* dialogo = lookup::F_PesquisaGlobal5()) {
    ok = dialogo->Open(sql, 1, escolhido);
  } else {
    lookup::TF_PesquisaGlobal5 local(this);
    ok = local.Open(sql, 1, escolhido);
  }
  if (!ok || db::isNull(escolhido)) return;
  Edit1->setText(db::toText(escolhido));
  // Setting the text from code causes no loss of focus, so the chosen lot is validated here.
  validarLote();
}

void TF_ImpressaoEtiquetasAlteraLote::done(int resultado) {
  if (resultado == QDialog::Accepted) {
    // Starts as false, so an error during validation counts as a refusal. Returning without the
    // base done() is what keeps the dialog open.
    bool valido = false;
    host::guarded([&] { valido = validarLote(); });
    if (!valido) return;
    botaoSaida = 1;
  } else {
    botaoSaida = 2;
  }
  ui::TFilter5::done(resultado);
}

bool TF_ImpressaoEtiquetasAlteraLote::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
    host::guarded([this] { SpeedButton3Click(); });
    return true;
  }
  // Leaving the lot field by the keyboard or the mouse validates it (OK validates on its own).
  if (watched == Edit1 && event->type() == QEvent::FocusOut && isVisible()) {
    // Only a move made by the user validates. Focus also leaves when another window opens, such as
    // the refusal message, and validating then would raise that message again.
    const auto razao = static_cast<QFocusEvent*>(event)->reason();
    if (razao == Qt::TabFocusReason || razao == Qt::BacktabFocusReason || razao == Qt::MouseFocusReason)
      host::guarded([this] { validarLote(); });
  }
  return ui::TFilter5::eventFilter(watched, event);
}

}  // namespace station
