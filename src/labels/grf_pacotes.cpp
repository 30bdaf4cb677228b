#include "labels/grf_pacotes.h"

#include "host/session_services.h"
#include "labels/grf_envio.h"
#include "platform/db/query.h"
#include "platform/print/port_dialog.h"
#include "platform/ui/prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

namespace {

enum ColunaPacote { ColSelecionado, ColCodigo, ColDescricao, NumColunas };

QString texto(double v) { return QString::number(v, 'g', 15); }

QTableWidgetItem* itemSomenteLeitura(const QString& t) {
  auto* item = new QTableWidgetItem(t);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

TF_ImpressaoEtiquetaInternaGRF::TF_ImpressaoEtiquetaInternaGRF(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"));
  setWindowTitle(QStringLiteral("Selecionar Pacotes GRF"));
  resize(560, 420);

  btnArquivos = new QPushButton(QStringLiteral("&Arquivos"), this);
  btnArquivos->setObjectName(QStringLiteral("btnArquivos"));
  btnPorta = new QPushButton(QStringLiteral("&Porta"), this);
  btnPorta->setObjectName(QStringLiteral("btnPorta"));
  btnSair = new QPushButton(QStringLiteral("&Sair"), this);
  btnSair->setObjectName(QStringLiteral("btnSair"));
  auto* barra = new QHBoxLayout();
  barra->addWidget(btnArquivos);
  barra->addWidget(btnPorta);
  barra->addStretch();
  barra->addWidget(btnSair);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));

  tsPacotes = new QWidget(PageControl);
  tsPacotes->setObjectName(QStringLiteral("tsPacotes"));
  gridPacotes = new QTableWidget(0, NumColunas, tsPacotes);
  gridPacotes->setObjectName(QStringLiteral("gridPacotes"));
  gridPacotes->setHorizontalHeaderLabels({QString(), QStringLiteral("Código Pacote"), QStringLiteral("Descrição Pacote")});
  gridPacotes->horizontalHeader()->setStretchLastSection(true);
  gridPacotes->verticalHeader()->hide();
  btnSelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), tsPacotes);
  btnSelecionarTodos->setObjectName(QStringLiteral("btnSelecionarTodos"));
  btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), tsPacotes);
  btnDesmarcarTodos->setObjectName(QStringLiteral("btnDesmarcarTodos"));
  btnInverterSelecao = new QPushButton(QStringLiteral("Inverter Seleção"), tsPacotes);
  btnInverterSelecao->setObjectName(QStringLiteral("btnInverterSelecao"));
  auto* botoes = new QHBoxLayout();
  botoes->addWidget(btnSelecionarTodos);
  botoes->addWidget(btnDesmarcarTodos);
  botoes->addWidget(btnInverterSelecao);
  botoes->addStretch();
  auto* pacotesLayout = new QVBoxLayout(tsPacotes);
  pacotesLayout->addWidget(gridPacotes);
  pacotesLayout->addLayout(botoes);
  PageControl->addTab(tsPacotes, QStringLiteral("Pacotes"));

  tsLayouts = new QWidget(PageControl);
  tsLayouts->setObjectName(QStringLiteral("tsLayouts"));
  gridLayouts = new QTableWidget(0, 2, tsLayouts);
  gridLayouts->setObjectName(QStringLiteral("gridLayouts"));
  gridLayouts->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição")});
  gridLayouts->horizontalHeader()->setStretchLastSection(true);
  gridLayouts->verticalHeader()->hide();
  auto* layoutsLayout = new QVBoxLayout(tsLayouts);
  layoutsLayout->addWidget(gridLayouts);
  PageControl->addTab(tsLayouts, QStringLiteral("Layouts Utilizados"));

  auto* principal = new QVBoxLayout(this);
  principal->addLayout(barra);
  principal->addWidget(PageControl);

  connect(gridPacotes, &QTableWidget::itemChanged, this, &TF_ImpressaoEtiquetaInternaGRF::itemAlterado);
  connect(btnSelecionarTodos, &QPushButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF::SelecionarTodos);
  connect(btnDesmarcarTodos, &QPushButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF::DesmarcarTodos);
  connect(btnInverterSelecao, &QPushButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF::InverterSelecao);
  connect(btnArquivos, &QPushButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF::Arquivos);
  connect(btnPorta, &QPushButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF::Porta);
  connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

TF_ImpressaoEtiquetaInternaGRF::~TF_ImpressaoEtiquetaInternaGRF() = default;

void TF_ImpressaoEtiquetaInternaGRF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) Carrega();
}

void TF_ImpressaoEtiquetaInternaGRF::Carrega() {
  db::Database& database = host::dataBase();

  db::Query pacotes(database);
  pacotes.setSql(QStringList{QStringLiteral("SELECT 0 SELECIONADO, ID_PACOTE_GRF, DESCRICAO"),
                             QStringLiteral("  FROM ZENTA_PCP.PACOTE_GRF"), QStringLiteral(" ORDER BY ID_PACOTE_GRF")});
  pacotes.open();
  pacotes_.clear();
  for (pacotes.first(); !pacotes.eof(); pacotes.next())
    pacotes_.push_back({0, pacotes.fieldByName(QStringLiteral("ID_PACOTE_GRF")).asFloat(),
                        pacotes.fieldByName(QStringLiteral("DESCRICAO")).asString()});

  db::Query layouts(database);
  layouts.setSql(QStringList{QStringLiteral("SELECT L.ID_LAYOUT_EXP, L.DESCRICAO"), QStringLiteral("  FROM ZENTA_VEN.LAYOUT_EXP L"),
                             QStringLiteral(" WHERE L.ID_LAYOUT_EXP IN (SELECT NUMERO FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 99)"),
                             QStringLiteral(" ORDER BY L.ID_LAYOUT_EXP")});
  layouts.open();
  layouts_.clear();
  for (layouts.first(); !layouts.eof(); layouts.next())
    layouts_.push_back({layouts.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat(),
                        layouts.fieldByName(QStringLiteral("DESCRICAO")).asString()});

  db::Query vinculados(database);
  vinculados.setSql(QStringList{
      QStringLiteral("SELECT DISTINCT G.ID_PACOTE_GRF"), QStringLiteral("  FROM ZENTA_VEN.LAYOUT_EXP_GRF G"),
      QStringLiteral(" WHERE G.ID_LAYOUT_EXP IN (SELECT NUMERO FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 99)")});
  vinculados.open();
  std::set<double> selecionados;
  for (vinculados.first(); !vinculados.eof(); vinculados.next())
    selecionados.insert(vinculados.fieldByName(QStringLiteral("ID_PACOTE_GRF")).asFloat());
  for (PacoteGRF& p : pacotes_)
    if (selecionados.count(p.ID_PACOTE_GRF)) p.SELECIONADO = 1;

  preenchePacotes();
  gridLayouts->setRowCount(static_cast<int>(layouts_.size()));
  for (int i = 0; i < static_cast<int>(layouts_.size()); ++i) {
    gridLayouts->setItem(i, 0, itemSomenteLeitura(texto(layouts_[static_cast<size_t>(i)].ID_LAYOUT_EXP)));
    gridLayouts->setItem(i, 1, itemSomenteLeitura(layouts_[static_cast<size_t>(i)].DESCRICAO));
  }
  btnArquivos->setEnabled(!pacotes_.empty());
  PageControl->setCurrentIndex(0);
}

void TF_ImpressaoEtiquetaInternaGRF::preenchePacotes() {
  preenchendo_ = true;
  gridPacotes->setRowCount(static_cast<int>(pacotes_.size()));
  for (int i = 0; i < static_cast<int>(pacotes_.size()); ++i) {
    auto* check = new QTableWidgetItem();
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    gridPacotes->setItem(i, ColSelecionado, check);
    gridPacotes->setItem(i, ColCodigo, itemSomenteLeitura(QString()));
    gridPacotes->setItem(i, ColDescricao, itemSomenteLeitura(QString()));
    atualizaLinha(i);
  }
  preenchendo_ = false;
}

void TF_ImpressaoEtiquetaInternaGRF::atualizaLinha(int linha) {
  const bool antes = preenchendo_;
  preenchendo_ = true;
  const PacoteGRF& p = pacotes_[static_cast<size_t>(linha)];
  gridPacotes->item(linha, ColSelecionado)->setCheckState(p.SELECIONADO == 1 ? Qt::Checked : Qt::Unchecked);
  gridPacotes->item(linha, ColCodigo)->setText(texto(p.ID_PACOTE_GRF));
  gridPacotes->item(linha, ColDescricao)->setText(p.DESCRICAO);
  preenchendo_ = antes;
}

void TF_ImpressaoEtiquetaInternaGRF::itemAlterado(QTableWidgetItem* item) {
  if (preenchendo_ || !item || item->column() != ColSelecionado) return;
  pacotes_[static_cast<size_t>(item->row())].SELECIONADO = item->checkState() == Qt::Checked ? 1 : 0;
}

void TF_ImpressaoEtiquetaInternaGRF::setSelecionado(int linha, int valor) {
  pacotes_.at(static_cast<size_t>(linha)).SELECIONADO = valor;
  atualizaLinha(linha);
}

void TF_ImpressaoEtiquetaInternaGRF::SelecionarTodos() {
  for (int i = 0; i < static_cast<int>(pacotes_.size()); ++i) setSelecionado(i, 1);
}

void TF_ImpressaoEtiquetaInternaGRF::DesmarcarTodos() {
  for (int i = 0; i < static_cast<int>(pacotes_.size()); ++i) setSelecionado(i, 0);
}

void TF_ImpressaoEtiquetaInternaGRF::InverterSelecao() {
  for (int i = 0; i < static_cast<int>(pacotes_.size()); ++i)
    setSelecionado(i, pacotes_[static_cast<size_t>(i)].SELECIONADO == 0 ? 1 : 0);
}

void TF_ImpressaoEtiquetaInternaGRF::Arquivos() {
  const std::optional<QString> porta = print::readGraphicsPort();
  if (!porta) {
    ui::error(QStringLiteral("A porta de impressão não foi selecionada!"));
    return;
  }
  host::LimpaClausulaIn(1);
  for (const PacoteGRF& p : pacotes_)
    if (p.SELECIONADO == 1) host::InsereClausulaIn(1, p.ID_PACOTE_GRF);
  std::vector<ArquivoGRF> arquivos = LeArquivosPacotesSelecionados();
  if (arquivos.empty()) {
    ui::warning(QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"));
    return;
  }
  TF_ImpressaoEtiquetaInternaGRF_Enviar envio(*porta, std::move(arquivos), this);
  if (mostraEnvio)
    mostraEnvio(envio);
  else
    envio.exec();
}

void TF_ImpressaoEtiquetaInternaGRF::Porta() {
  TF_PortaImpressao dialogo(this);
  if (mostraPorta)
    mostraPorta(dialogo);
  else
    dialogo.exec();
}
