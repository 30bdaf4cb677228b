/*
 * Runs the full-screen modal dialog shown while a workstation is stopped: a chronometer counts the
 * stop's length in server time, and the operator names a category and a reason before leaving. The
 * caller hands over the stop through abrirParada first, because showEvent loads the categories and
 * starts counting from the start time stored there. A category click reloads the reasons, and both
 * clicks store ids that done() checks before gravarFim writes the end of the stop.
 * fecharSemRegistrar leaves by the same done() with a flag that skips the check and the write.
 */
#include "station/paradas/controle_parada_producao.h"

#include "host/error_form.h"
#include "host/languages.h"
#include "host/session_services.h"
#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "platform/ui/window_placement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcParada, "saida.station.paradas")

namespace station {

namespace {

// The grids' style sheet in novaGrade repeats this red as #800000, so the two change together.
const QColor kVermelhoEscuro(0x80, 0x00, 0x00);
const QColor kRosaClaro(0xFF, 0xCF, 0xCE);   // colour value 13553407 (BGR 0xCECFFF)
// Background of an entry during its short flash, before fimPiscar turns it yellow as the chosen
// one.
const QColor kAreaDeTrabalho(0xAB, 0xAB, 0xAB);
const QColor kAmarelo(Qt::yellow);

// Selection, focus and editing are off, so an item's background colour alone shows what is chosen
// and cellClicked is the way input arrives. The columns stretch to share the grid's width.
QTableWidget* novaGrade(const char* nome, QWidget* pai) {
  auto* g = new QTableWidget(pai);
  g->setObjectName(QString::fromLatin1(nome));
  g->horizontalHeader()->setVisible(false);
  g->verticalHeader()->setVisible(false);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionMode(QAbstractItemView::NoSelection);
  g->setFocusPolicy(Qt::NoFocus);
  g->setWordWrap(true);
  g->setShowGrid(false);
  g->setStyleSheet(QStringLiteral("QTableWidget { background: #800000; border: 2px solid #400000; }"
                                  "QTableWidget::item { margin: 4px; }"));
  QFont f = g->font();
  f.setPointSize(16);
  f.setBold(true);
  g->setFont(f);
  return g;
}

// The white text comes from a style sheet, so a caller that sets its own replaces it, as
// lblAguarde does in the constructor.
QLabel* rotulo(const char* nome, const QString& texto, int pontos, QWidget* pai, bool negrito = true) {
  auto* l = new QLabel(texto, pai);
  l->setObjectName(QString::fromLatin1(nome));
  QFont f = l->font();
  f.setPointSize(pontos);
  f.setBold(negrito);
  l->setFont(f);
  l->setStyleSheet(QStringLiteral("color: white;"));
  return l;
}

}  // namespace

// Shared by every instance and read when a flash starts, so a change takes effect from the next
// click.
std::chrono::milliseconds TF_ControleParadaProducao::duracaoPiscar{150};

// Creates the widgets and connections without touching the database; reading waits for abrirParada
// and showEvent. The widgets have the dialog as parent and are deleted with it.
TF_ControleParadaProducao::TF_ControleParadaProducao(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("F_ControleParadaProducao"));
  setWindowTitle(QStringLiteral("Controle Parada Produção"));
  setModal(true);
  setWindowState(Qt::WindowMaximized);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, kVermelhoEscuro);
  setPalette(p);

  auto* raiz = new QVBoxLayout(this);
  lblTitulo = rotulo("lblTitulo", QStringLiteral("Estação de Trabalho Parada"), 30, this);
  lblTitulo->setAlignment(Qt::AlignCenter);
  raiz->addWidget(lblTitulo);

  auto* tempo = new QHBoxLayout;
  lblParadoDesde = rotulo("lblParadoDesde", QStringLiteral("Parado desde"), 18, this, false);
  lblDataInicio = rotulo("lblDataInicio", QString(), 18, this);
  lblCronometro = rotulo("lblCronometro", QStringLiteral("00:00:00"), 44, this);
  lblCronometro->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  tempo->addWidget(lblParadoDesde);
  tempo->addWidget(lblDataInicio);
  tempo->addStretch(1);
  tempo->addWidget(lblCronometro);
  raiz->addLayout(tempo);

  auto* grades = new QHBoxLayout;
  auto* colunaCategorias = new QVBoxLayout;
  colunaCategorias->addWidget(rotulo("lblCategorias", QStringLiteral("Categoria"), 16, this));
  gridCategorias = novaGrade("gridCategorias", this);
  gridCategorias->setColumnCount(1);
  colunaCategorias->addWidget(gridCategorias, 1);
  auto* colunaMotivos = new QVBoxLayout;
  colunaMotivos->addWidget(rotulo("lblMotivos", QStringLiteral("Motivo"), 16, this));
  gridMotivos = novaGrade("gridMotivos", this);
  gridMotivos->setColumnCount(3);
  colunaMotivos->addWidget(gridMotivos, 1);
  // Stretch 1 against 3 gives the single category column roughly the same width as each of the
  // three reason columns.
  grades->addLayout(colunaCategorias, 1);
  grades->addLayout(colunaMotivos, 3);
  raiz->addLayout(grades, 1);

  auto* rodape = new QHBoxLayout;
  auto* dados = new QVBoxLayout;
  lblOperador = rotulo("lblOperador", QString(), 13, this, false);
  lblEstacao = rotulo("lblEstacao", QString(), 13, this, false);
  lblLinha = rotulo("lblLinha", QString(), 13, this, false);
  dados->addWidget(lblOperador);
  dados->addWidget(lblEstacao);
  dados->addWidget(lblLinha);
  rodape->addLayout(dados, 1);
  btnLogoff = new QPushButton(QStringLiteral("&Logoff"), this);
  btnLogoff->setObjectName(QStringLiteral("btnLogoff"));
  btnLogoff->setToolTip(QStringLiteral("Logoff na aplicação"));
  btnVoltar = new QPushButton(QStringLiteral("&Voltar"), this);
  btnVoltar->setObjectName(QStringLiteral("btnVoltar"));
  btnVoltar->setToolTip(QStringLiteral("Fechar a tela"));
  for (QPushButton* b : {btnLogoff, btnVoltar}) {
    QFont f = b->font();
    f.setPointSize(16);
    f.setBold(true);
    b->setFont(f);
    b->setMinimumSize(180, 56);
    // Push buttons inside a QDialog are auto-default, which lets Enter press one of them;
    // switching it off keeps Enter from making one the dialog's default.
    b->setAutoDefault(false);
    rodape->addWidget(b);
  }
  raiz->addLayout(rodape);

  TimerCronometro = new QTimer(this);
  TimerCronometro->setObjectName(QStringLiteral("TimerCronometro"));
  TimerCronometro->setInterval(1000);
  connect(TimerCronometro, &QTimer::timeout, this, [this] { TimerCronometroTimer(); });
  connect(gridCategorias, &QTableWidget::cellClicked, this, [this](int r, int) { categoriaClick(r); });
  connect(gridMotivos, &QTableWidget::cellClicked, this, [this](int r, int c) { motivoClick(r, c); });
  // close() reaches done() through the dialog's reject(). When done() returns early, the dialog is
  // still visible and the close event is ignored.
  connect(btnVoltar, &QPushButton::clicked, this, [this] { close(); });
  connect(btnLogoff, &QPushButton::clicked, this, [this] { btnLogoffClick(); });

  lblAguarde = rotulo("lblAguarde", QString(), 20, this);
  lblAguarde->setAlignment(Qt::AlignCenter);
  lblAguarde->setWordWrap(true);
  lblAguarde->setStyleSheet(QStringLiteral("QLabel{background:#ffd24d;color:black;border:2px solid #8a6d00;}"));
  lblAguarde->hide();
  // Index 1 puts the banner directly under the title although it is created last. While hidden it
  // takes no room in the layout.
  raiz->insertWidget(1, lblAguarde);

  timerPiscar_ = new QTimer(this);
  timerPiscar_->setSingleShot(true);
  connect(timerPiscar_, &QTimer::timeout, this, [this] { fimPiscar(); });
}

TF_ControleParadaProducao::~TF_ControleParadaProducao() = default;

// Clears the chosen category and reason, so a choice made for an earlier stop cannot satisfy
// done() for this one. An exception from the select goes to the caller, with the id and start time
// already replaced.
void TF_ControleParadaProducao::abrirParada(const QVariant& idControleParada, const QDateTime& inicio) {
  idControleParada_ = idControleParada;
  dataInicial = inicio;
  vUltimaCategoriaParadaSelecionada = 0;
  vUltimoMotivoParadaSelecioado = 0;
  // The left joins keep the stop's row when its line or alias is missing. The alias is matched on
  // the line's company, so a stop without a line gets no alias and the label falls back to the
  // ESTACAO_TRABALHO key.
  const db::Rows r = host::dataBase().connection().select(
      // The line's description and the workstation's alias (its scale parameters for the line's
      // company) are shown with the stop; the stop record itself keeps only their keys.
      QStringLiteral("SELECT /*PRG# 4902*/ C.OPERADOR, C.ESTACAO_TRABALHO, B.NOME_ALIAS DESCRICAO_ESTACAO_TRABALHO,"
                     " L.DESCRICAO DESCRICAO_LINHA_PRODUCAO FROM ZENTA_PCP.CONTROLE_PARADA_PRODUCAO C"
                     " LEFT JOIN ZENTA_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = C.ID_LINHA_PRODUCAO"
                     " LEFT JOIN ZENTA_PCP.PARAMETRO_BALANCA B ON B.ESTACAO = C.ESTACAO_TRABALHO"
                     "  AND B.CODIGO_EMPRESA = L.CODIGO_EMPRESA"
                     " WHERE C.ID_CONTROLE_PARADA_PRODUCAO = :ID"),
      {{QStringLiteral("ID"), idControleParada}});
  // No row for the id gives empty texts, leaving the captions without values.
  const auto valor = [&r](const char* c) { return r.empty() ? QString() : db::toText(r.value(0, QString::fromLatin1(c))); };
  const QString descricaoEstacao = valor("DESCRICAO_ESTACAO_TRABALHO");
  const auto legenda = [](const char* texto) { return host::caption("TF_ControleParadaProducao", QString::fromUtf8(texto)); };
  lblOperador->setText(legenda("Operador: ") + valor("OPERADOR"));
  lblEstacao->setText(legenda("Estação de Trabalho: ") +
                      (descricaoEstacao.isEmpty() ? valor("ESTACAO_TRABALHO") : descricaoEstacao));
  lblLinha->setText(legenda("Linha de Produção: ") + valor("DESCRICAO_LINHA_PRODUCAO"));
  lblDataInicio->setText(inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

void TF_ControleParadaProducao::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Reloading then would discard the category and reason already chosen.
  if (event->spontaneous()) return;
  // Over the whole screen also where no window manager maximises it.
  ui::maximizeOnScreen(this);
  host::guarded([this] { carregarCategorias(); });
  // Called once directly, so the label is right at once and not a second later.
  TimerCronometroTimer();
  TimerCronometro->start();
}

void TF_ControleParadaProducao::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ajustarLinhas(gridCategorias);
  ajustarLinhas(gridMotivos);
}

// A viewport 600 pixels high gives rows of 120. Below 200 pixels the minimum of 40 takes over and
// fewer than five rows fit.
void TF_ControleParadaProducao::ajustarLinhas(QTableWidget* grade) {
  // Five entries a column fill the grid; more scroll.
  const int altura = std::max(40, grade->viewport()->height() / 5);
  grade->verticalHeader()->setDefaultSectionSize(altura);
}

namespace {
// Milliseconds since the first call. Only differences between two readings carry meaning, and
// setting the PC's clock does not disturb them where Qt has a monotonic clock.
qint64 relogioMs() {
  static const QElapsedTimer inicio = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return inicio.elapsed();
}
}  // namespace

// Each successful read stores the server time together with the local counter. With 10:00:00 read
// at 5000 ms, a failure at 8000 ms yields 10:00:03. If no read has ever succeeded, the result is
// an invalid QDateTime, which callers must test.
QDateTime TF_ControleParadaProducao::horaServidor() {
  try {
    servidorLido_ = host::DataHoraServidor();
    lidoEmMs_ = relogioMs();
    // Success re-arms the report, so a failure after a recovery opens the error form again.
    erroCronometro_ = false;
    return servidorLido_;
  } catch (...) {
    // The first failure reaches the error form (its own loop runs meanwhile: later ticks only
    // log); the chronometer keeps counting from the last server time read.
    if (erroCronometro_) {
      qCWarning(lcParada) << "the stop's chronometer still cannot read the server time";
    } else {
      // Has to be set before the handler is called: ticks that fire in the form's loop must
      // already find it true, or each would open another form.
      erroCronometro_ = true;
      host::handleUncaughtException(std::current_exception());
    }
    // The counter is read after the form has closed, so the time spent in it is counted as well.
    return servidorLido_.isValid() ? servidorLido_.addMSecs(relogioMs() - lidoEmMs_) : QDateTime();
  }
}

// 183845 seconds shows as 51:04:05. The width of 2 is a minimum, so a stop of 100 hours or more
// prints three digits.
void TF_ControleParadaProducao::TimerCronometroTimer() {
  const QDateTime agora = horaServidor();
  // Without any server time the label keeps its last text.
  if (!agora.isValid()) return;
  // A start time ahead of the server's clock would give a negative length, so it counts as zero.
  const qint64 s = std::max<qint64>(0, dataInicial.secsTo(agora));
  // Whole hours: a stop taken over after a weekend shows its full length.
  lblCronometro->setText(QStringLiteral("%1:%2:%3")
                             .arg(s / 3600, 2, 10, QLatin1Char('0'))
                             .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(s % 60, 2, 10, QLatin1Char('0')));
}

// Fills row by row. Seven entries in three columns need (7 + 2) / 3 = 3 rows, entry 5 lands in row
// 1, column 2, and the last two cells stay without an item, so code that walks the grid must
// expect null. An empty list gives zero rows.
void TF_ControleParadaProducao::preencherGrade(QTableWidget* grade, const std::vector<Entrada>& entradas, int colunas) {
  grade->clearContents();
  grade->setRowCount(static_cast<int>((entradas.size() + colunas - 1) / colunas));
  for (size_t i = 0; i < entradas.size(); ++i) {
    auto* item = new QTableWidgetItem(entradas[i].descricao);
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(kRosaClaro);
    item->setForeground(Qt::black);
    // fimPiscar compares this id to tell whether the cell still holds the entry that was clicked.
    item->setData(Qt::UserRole, entradas[i].id);
    grade->setItem(static_cast<int>(i) / colunas, static_cast<int>(i) % colunas, item);
  }
  ajustarLinhas(grade);
}

// If the select throws, the list stays empty and categoriaClick's range check ignores clicks on
// rows still drawn.
void TF_ControleParadaProducao::carregarCategorias() {
  categorias_.clear();
  const db::Rows r = host::dataBase().connection().select(
      QStringLiteral("SELECT /*PRG# 4902*/ ID_CATEGORIA_PARADA, DESCRICAO FROM ZENTA_PCP.CATEGORIA_PARADA ORDER BY DESCRICAO"));
  for (const auto& l : r.rows) categorias_.push_back({db::toFloat(l[0]), db::toText(l[1])});
  preencherGrade(gridCategorias, categorias_, 1);
  // The entries were drawn again: no category chosen.
  vUltimaCategoriaParadaSelecionada = 0;
  // The first category becomes current so that its reasons are displayed, but it does not count as
  // chosen: done() still asks for a click on a category.
  categoriaAtual_ = categorias_.empty() ? -1 : 0;
  carregarMotivos();
}

// An index of -1 means no current category; the query is skipped and the grid is emptied.
void TF_ControleParadaProducao::carregarMotivos() {
  motivos_.clear();
  if (categoriaAtual_ >= 0) {
    const db::Rows r = host::dataBase().connection().select(
        QStringLiteral("SELECT /*PRG# 4902*/ ID_CATEGORIA_PARADA_MOTIVO, DESCRICAO FROM ZENTA_PCP.CATEGORIA_PARADA_MOTIVO"
                       " WHERE ID_CATEGORIA_PARADA = :C ORDER BY DESCRICAO"),
        {{QStringLiteral("C"), categorias_[static_cast<size_t>(categoriaAtual_)].id}});
    for (const auto& l : r.rows) motivos_.push_back({db::toFloat(l[0]), db::toText(l[1])});
  }
  preencherGrade(gridMotivos, motivos_, 3);
  // A reason belongs to the category current when it was clicked.
  vUltimoMotivoParadaSelecioado = 0;
}

// One timer and one set of fields serve both grids, so a single flash can be pending at a time.
void TF_ControleParadaProducao::piscar(QTableWidget* grade, int linha, int coluna) {
  QTableWidgetItem* item = grade->item(linha, coluna);
  if (!item) return;
  // An entry still flashing takes its final colour at once.
  if (timerPiscar_->isActive()) {
    timerPiscar_->stop();
    fimPiscar();
  }
  item->setBackground(kAreaDeTrabalho);
  gradePiscando_ = grade;
  linhaPiscando_ = linha;
  colunaPiscando_ = coluna;
  // The position and id are kept instead of the item pointer, because refilling the grid deletes
  // its items before the timer may fire.
  idPiscando_ = item->data(Qt::UserRole).toDouble();
  timerPiscar_->start(duracaoPiscar);
}

// A null grid means the flash was cancelled, as categoriaClick does when it replaces the reasons.
void TF_ControleParadaProducao::fimPiscar() {
  QTableWidget* grade = gradePiscando_;
  gradePiscando_ = nullptr;
  if (!grade) return;
  // The grid may have been filled again meanwhile: only the same entry turns yellow.
  QTableWidgetItem* item = grade->item(linhaPiscando_, colunaPiscando_);
  if (item && item->data(Qt::UserRole).toDouble() == idPiscando_) item->setBackground(kAmarelo);
}

void TF_ControleParadaProducao::categoriaClick(int linha) {
  if (linha < 0 || linha >= static_cast<int>(categorias_.size())) return;
  host::guarded([&] {
    // Clicking the current category again keeps its reasons and the reason already chosen.
    if (linha != categoriaAtual_) {
      categoriaAtual_ = linha;
      // The flashing reason is about to be removed. The timer may still fire, but fimPiscar then
      // finds no grid and returns.
      if (gradePiscando_ == gridMotivos) gradePiscando_ = nullptr;
      try {
        carregarMotivos();
      } catch (...) {
        // No category is current: the next click on one reads its reasons again.
        categoriaAtual_ = -1;
        // Rethrowing skips the recolouring and the assignment below, so the failed category is not
        // recorded as chosen.
        throw;
      }
    }
    for (int i = 0; i < gridCategorias->rowCount(); ++i)
      if (QTableWidgetItem* it = gridCategorias->item(i, 0)) it->setBackground(kRosaClaro);
    piscar(gridCategorias, linha, 0);
    vUltimaCategoriaParadaSelecionada = categorias_[static_cast<size_t>(linha)].id;
  });
}

// Mirrors the layout of preencherGrade: row 2, column 1 is index 7, which with seven entries is an
// empty cell and is ignored. The column test matters because column 3 of row 0 would otherwise
// pass for index 3, the first entry of row 1.
void TF_ControleParadaProducao::motivoClick(int linha, int coluna) {
  const int i = linha * 3 + coluna;
  if (linha < 0 || coluna < 0 || coluna > 2 || i >= static_cast<int>(motivos_.size())) return;
  host::guarded([&] {
    for (int r = 0; r < gridMotivos->rowCount(); ++r)
      for (int c = 0; c < 3; ++c)
        if (QTableWidgetItem* it = gridMotivos->item(r, c)) it->setBackground(kRosaClaro);
    piscar(gridMotivos, linha, coluna);
    vUltimoMotivoParadaSelecioado = motivos_[static_cast<size_t>(i)].id;
  });
}

// Reads the server time directly rather than through horaServidor, so an estimated time is not
// written as the end of the stop. A failure of that read returns false just like a failed update.
bool TF_ControleParadaProducao::gravarFim() {
  try {
    host::dataBase().connection().execute(
        QStringLiteral("UPDATE /*PRG# 4902*/ ZENTA_PCP.CONTROLE_PARADA_PRODUCAO SET DATA_HORA_FINAL = :FIM,"
                       " ID_CATEGORIA_PARADA_MOTIVO = :MOTIVO WHERE ID_CONTROLE_PARADA_PRODUCAO = :ID"),
        {{QStringLiteral("FIM"), host::DataHoraServidor()},
         {QStringLiteral("MOTIVO"), vUltimoMotivoParadaSelecioado},
         {QStringLiteral("ID"), idControleParada_}});
    return true;
  } catch (const std::exception& e) {
    qCWarning(lcParada) << "end of stop" << idControleParada_ << "not recorded:" << e.what();
    return false;
  }
}

// Returning without calling QDialog::done keeps the dialog open, which is how a missing reason
// holds the operator here. An id of 0 stands for nothing chosen.
void TF_ControleParadaProducao::done(int r) {
  // The session ends: the stop stays open.
  if (encerrando_) {
    TimerCronometro->stop();
    QDialog::done(r);
    return;
  }
  // Every way out (Voltar, Esc, the window's close button) passes here.
  if (vUltimaCategoriaParadaSelecionada == 0 || vUltimoMotivoParadaSelecioado == 0) {
    ui::warning(QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!"));
    return;
  }
  // The result is kept until the chronometer has stopped, so it does not tick behind the error
  // message. A failed write is reported and the dialog closes all the same.
  const bool gravou = gravarFim();
  TimerCronometro->stop();
  if (!gravou) ui::error(QStringLiteral("Erro ao gravar o motivo da parada!"));
  QDialog::done(r);
}

// Does not record the end of the stop or close the dialog itself; after a Yes, ending the session
// is left to the encerraAplicacao callback.
void TF_ControleParadaProducao::btnLogoffClick() {
  host::guarded([this] {
    if (ui::prompter().message(QStringLiteral("Confirma o Logoff da Aplicação?"), ui::MessageType::Warning,
                               {ui::Button::Yes, ui::Button::No}) != ui::Button::Yes)
      return;
    TimerCronometro->stop();
    if (encerraAplicacao) encerraAplicacao();
  });
}

// The flag must be set before done() runs, otherwise done() would demand a reason and record the
// end of the stop.
void TF_ControleParadaProducao::fecharSemRegistrar() {
  encerrando_ = true;
  done(QDialog::Rejected);
}

// An empty text hides the banner, so the same call both shows and removes it.
void TF_ControleParadaProducao::mostrarAguarde(const QString& texto) {
  lblAguarde->setText(texto);
  lblAguarde->setVisible(!texto.isEmpty());
}

}  // namespace station
