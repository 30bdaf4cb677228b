#include "lookup/lookup_dialog.h"

#include "host/error_form.h"
#include "host/session_services.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/query_model.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace lookup {

namespace {

// The hourglass while the query opens.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

bool isRowId(const QString& name) { return name.toUpper() == QLatin1String("ROWID"); }

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : ui::TF_Global_Form5(parent) {
  setObjectName(QStringLiteral("TF_PesquisaGlobal5"));
  setWindowTitle(QStringLiteral("Pesquisa "));
  setModal(true);
  resize(720, 440);

  B_OK = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
  B_Cancela = addToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
  B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                             QStringLiteral("Localiza um registro"));
  B_Localiza->setEnabled(false);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* panel = new QHBoxLayout(Panel1);
  panel->setContentsMargins(0, 0, 0, 0);
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName(QStringLiteral("Word_Search"));
  panel->addWidget(Word_Search, 2);
  ComboBox1 = new QComboBox(Panel1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(false);
  panel->addWidget(ComboBox1, 1);
  ComboBox2 = new QComboBox(Panel1);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setEditable(false);
  ComboBox2->addItems(operadores());
  panel->addWidget(ComboBox2);
  RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
  RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
  RadioMaiuscula->setChecked(true);
  RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
  RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
  RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
  RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
  panel->addWidget(RadioMaiuscula);
  panel->addWidget(RadioMinuscula);
  panel->addWidget(RadioIdentico);
  clientLayout()->addWidget(Panel1);

  model_ = new ui::QueryTableModel(this);
  DBGrid1 = new QTableView(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setModel(model_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->verticalHeader()->setVisible(false);
  DBGrid1->horizontalHeader()->setSectionsClickable(true);
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  clientLayout()->addWidget(DBGrid1, 1);

  Localizar1 = new QAction(QStringLiteral("&Localizar"), this);
  Localizar1->setObjectName(QStringLiteral("Localizar1"));
  Localizar1->setShortcut(QKeySequence(Qt::Key_F3));
  Localizar1->setShortcutContext(Qt::WindowShortcut);
  OK1 = new QAction(QStringLiteral("OK\tEnter"), this);
  OK1->setObjectName(QStringLiteral("OK1"));
  Cancela1 = new QAction(QStringLiteral("Cancela"), this);
  Cancela1->setObjectName(QStringLiteral("Cancela1"));
  Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
  Cancela1->setShortcutContext(Qt::WindowShortcut);
  addAction(Localizar1);
  addAction(OK1);
  addAction(Cancela1);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  Localizar2 = new QAction(QStringLiteral("Localizar\tEnter"), Word_Search);
  Localizar2->setObjectName(QStringLiteral("Localizar2"));
  Word_Search->addAction(Localizar2);
  Word_Search->setContextMenuPolicy(Qt::ActionsContextMenu);
  Word_Search->installEventFilter(this);

  connect(Word_Search, &QLineEdit::textChanged, this, [this](const QString& t) { B_Localiza->setEnabled(!t.isEmpty()); });
  connect(B_Localiza, &QToolButton::clicked, this, [this] { host::guarded([this] { Localizar(); }); });
  connect(B_OK, &QToolButton::clicked, this, &TF_PesquisaGlobal5::confirma);
  connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
  connect(Localizar1, &QAction::triggered, B_Localiza, &QToolButton::click);
  connect(OK1, &QAction::triggered, B_OK, &QToolButton::click);
  connect(Cancela1, &QAction::triggered, B_Cancela, &QToolButton::click);
  connect(Localizar2, &QAction::triggered, this, [this] {
    B_Localiza->click();
    if (isVisible()) DBGrid1->setFocus();
  });
  connect(DBGrid1, &QTableView::doubleClicked, B_OK, &QToolButton::click);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int section) { host::guarded([this, section] { Ordenar(section); }); });
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() { model_->setQuery(nullptr); }

Caixa TF_PesquisaGlobal5::caixa() const {
  if (RadioMinuscula->isChecked()) return Caixa::Minusculas;
  if (RadioIdentico->isChecked()) return Caixa::Identico;
  return Caixa::Maiusculas;
}

void TF_PesquisaGlobal5::abreQuery() {
  WaitCursor wait;
  try {
    query_->open();
  } catch (...) {
    model_->refresh();
    throw;
  }
  model_->refresh();
  tipos_.clear();
  for (const auto& f : query_->fields()) tipos_[f.name] = f.type;
  // Columns named ROWID never show.
  int firstVisible = -1;
  for (int c = 0; c < model_->columnCount(); ++c) {
    const bool hide = isRowId(model_->fieldName(c));
    DBGrid1->setColumnHidden(c, hide);
    if (!hide && firstVisible < 0) firstVisible = c;
  }
  query_->first();
  if (query_->recordCount() > 0 && firstVisible >= 0) DBGrid1->setCurrentIndex(model_->index(0, firstVisible));
}

void TF_PesquisaGlobal5::sincronizaLinha() {
  if (!query_ || !query_->active()) return;
  const QModelIndex current = DBGrid1->currentIndex();
  query_->moveTo(current.isValid() ? current.row() : 0);
}

void TF_PesquisaGlobal5::confirma() {
  sincronizaLinha();
  accept();
}

bool TF_PesquisaGlobal5::Open(const QString& sql, int campoResultado, QVariant& resultado, const QString& campoOrdem,
                              TEstiloPesquisa estilo, int operadorPadrao, int campoPadrao) {
  resultado = QVariant();
  model_->setQuery(nullptr);
  tipos_.clear();
  query_ = std::make_unique<db::Query>(host::dataBase());
  model_->setQuery(query_.get());
  parametro_ = nomeParametroLivre(sql);
  query_->setSql(sqlInicial(sql, campoOrdem));
  abreQuery();

  if (estilo == pgWordSearch) {
    B_Localiza->show();
    Panel1->show();
    Localizar1->setEnabled(true);
    ComboBox1->clear();
    for (const auto& f : query_->fields()) ComboBox1->addItem(f.name);
    const int escolhido = (campoPadrao >= 1 && campoPadrao <= ComboBox1->count()) ? campoPadrao - 1 : -1;
    ComboBox1->setCurrentIndex(escolhido);
    // ROWID leaves the list after the default field was chosen: the chosen position stays, so a
    // ROWID before it moves the choice to the next column.
    for (int i = 0; i < ComboBox1->count(); ++i) {
      if (!isRowId(ComboBox1->itemText(i))) continue;
      ComboBox1->removeItem(i);
      ComboBox1->setCurrentIndex(escolhido < 0 ? -1 : std::min(escolhido, ComboBox1->count() - 1));
      break;
    }
    ComboBox2->setCurrentIndex((operadorPadrao >= 1 && operadorPadrao <= ComboBox2->count()) ? operadorPadrao - 1 : -1);
    estilo_ = pgWordSearch;
  } else {
    B_Localiza->hide();
    Panel1->hide();
    Localizar1->setEnabled(false);
    estilo_ = pgNormal;
  }

  const bool ok = exec() == QDialog::Accepted;
  QVariant valor;
  try {
    if (ok) valor = query_->field(campoResultado - 1).value();
  } catch (...) {
    query_->close();
    model_->refresh();
    throw;
  }
  query_->close();
  model_->refresh();
  resultado = ok ? valor : QVariant();
  return ok;
}

void TF_PesquisaGlobal5::Localizar() {
  if (!query_) return;
  if (ComboBox1->currentIndex() < 0) throw std::invalid_argument("Selecione a coluna da pesquisa.");
  const QString coluna = ComboBox1->currentText();
  // The types come from the last opening that succeeded: a failed search leaves the query closed.
  const auto known = tipos_.find(coluna);
  const db::FieldType tipo = known == tipos_.end() ? db::FieldType::Text : known->second;
  Condicao c;
  try {
    c = condicao(coluna, tipo, caixa(), ComboBox2->currentIndex(), Word_Search->text(), parametro_);
  } catch (...) {
    // A text that does not convert to the column's type fails the search like a failed opening.
    query_->close();
    model_->refresh();
    throw;
  }
  query_->setSql(comCondicao(query_->sql(), c.linha));
  db::Param& p = query_->paramByName(parametro_);
  if (db::isNull(c.valor)) {
    p.setNull(c.tipo);
  } else if (c.tipo == db::FieldType::Float) {
    p.setFloat(c.valor.toDouble());
  } else if (c.tipo == db::FieldType::DateTime) {
    p.setDateTime(c.valor.toDateTime());
  } else {
    p.setText(c.valor.toString());
  }
  abreQuery();
  // Exactly one row: that is the row the operator wants.
  if (query_->recordCount() == 1) B_OK->click();
}

void TF_PesquisaGlobal5::Ordenar(int coluna) {
  if (!query_) return;
  const QString campo = model_->fieldName(coluna);
  if (campo.isEmpty()) return;
  query_->setSql(comOrdenacao(query_->sql(), campo));
  abreQuery();
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
  ui::TF_Global_Form5::showEvent(event);
  if (estilo_ == pgWordSearch) {
    Word_Search->setFocus();
    Word_Search->selectAll();
  } else {
    DBGrid1->setFocus();
  }
}

void TF_PesquisaGlobal5::keyPressEvent(QKeyEvent* event) {
  if (ui::isEnterKey(event)) {
    OK1->trigger();
    return;
  }
  ui::TF_Global_Form5::keyPressEvent(event);
}

bool TF_PesquisaGlobal5::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Word_Search && ui::isEnterKey(event)) {
    Localizar2->trigger();
    return true;
  }
  return ui::TF_Global_Form5::eventFilter(watched, event);
}

// ---- the other lookup dialogs

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_PesquisaGlobal5(parent) {
  setObjectName(QStringLiteral("TF_PesquisaGlobal"));
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TF_PesquisaGlobal5(parent) {
  setObjectName(QStringLiteral("TF_PesquisaGlobal2"));
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : TF_PesquisaGlobal5(parent) {
  setObjectName(QStringLiteral("TF_PesquisaGlobal5Report"));
}

// ---- library-wide instances

namespace {
QPointer<TF_PesquisaGlobal> pesquisaGlobal;
QPointer<TF_PesquisaGlobal2> pesquisaGlobal2;
QPointer<TF_PesquisaGlobal5> pesquisaGlobal5;
QPointer<TF_PesquisaGlobal5Report> pesquisaGlobal5Report;

template <typename T>
void freeOne(QPointer<T>& ref) {
  T* dialog = ref.data();
  ref.clear();
  delete dialog;
}
}  // namespace

TF_PesquisaGlobal* F_PesquisaGlobal() { return pesquisaGlobal.data(); }
TF_PesquisaGlobal2* F_PesquisaGlobal2() { return pesquisaGlobal2.data(); }
TF_PesquisaGlobal5* F_PesquisaGlobal5() { return pesquisaGlobal5.data(); }
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report() { return pesquisaGlobal5Report.data(); }

void createLookupDialogs() {
  if (!pesquisaGlobal) pesquisaGlobal = new TF_PesquisaGlobal();
  if (!pesquisaGlobal2) pesquisaGlobal2 = new TF_PesquisaGlobal2();
  if (!pesquisaGlobal5) pesquisaGlobal5 = new TF_PesquisaGlobal5();
  if (!pesquisaGlobal5Report) pesquisaGlobal5Report = new TF_PesquisaGlobal5Report();
}

void freeLookupDialogs() {
  freeOne(pesquisaGlobal);
  freeOne(pesquisaGlobal2);
  freeOne(pesquisaGlobal5);
  freeOne(pesquisaGlobal5Report);
}

}  // namespace lookup
