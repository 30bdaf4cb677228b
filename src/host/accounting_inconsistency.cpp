#include "host/accounting_inconsistency.h"

#include "host/error_form.h"
#include "host/session_services.h"
#include "platform/db/query.h"
#include "platform/ui/query_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QToolButton>

namespace host {

QString TF_ProcessarContabilizacaoInconsistencia::sqlInconsistencia() {
  return QStringLiteral(
      "SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO\n"
      "  FROM ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO I\n"
      " ORDER BY I.DATA, I.ESPECIE");
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : ui::TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("TF_ProcessarContabilizacaoInconsistencia"));
  setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
  resize(900, 480);

  B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprime a relação de inconsistências"));
  connect(B_Imprime, &QToolButton::clicked, this, [this] { guarded([this] { B_ImprimeClick(); }); });

  Q_Inconsistencia = std::make_unique<db::Query>(dataBase());
  Q_Inconsistencia->setSql(sqlInconsistencia());

  model_ = new ui::QueryTableModel(this);
  model_->setQuery(Q_Inconsistencia.get(), {{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa")},
                                            {QStringLiteral("DATA"), QStringLiteral("Data")},
                                            {QStringLiteral("CHAVE"), QStringLiteral("Chave")},
                                            {QStringLiteral("ESPECIE"), QStringLiteral("Espécie")},
                                            {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento")},
                                            {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}});
  DBGrid1 = new QTableView(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setModel(model_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  DBGrid1->verticalHeader()->setVisible(false);
  clientLayout()->addWidget(DBGrid1, 1);

  // Footer summary under the "Empresa" column.
  auto* footer = new QHBoxLayout();
  lblTotalEmpresa = new QLabel(this);
  lblTotalEmpresa->setObjectName(QStringLiteral("lblTotalEmpresa"));
  lblTotalEmpresa->setToolTip(QStringLiteral("Quantidade de inconsistências"));
  footer->addWidget(lblTotalEmpresa);
  footer->addStretch(1);
  clientLayout()->addLayout(footer);

  sEmpresaContabil = NomeEmpresa(EmpresaAtual());
  const QString hoje = DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy"));
  sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
  if (model_) model_->setQuery(nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::reabreLista() {
  Q_Inconsistencia->close();
  model_->refresh();
  Q_Inconsistencia->open();
  model_->refresh();
  lblTotalEmpresa->setText(QString::number(Q_Inconsistencia->recordCount()));
  if (Q_Inconsistencia->recordCount() > 0) DBGrid1->setCurrentIndex(model_->index(0, 0));
}

RelatorioInconsistencias TF_ProcessarContabilizacaoInconsistencia::relatorio() const {
  RelatorioInconsistencias r;
  r.empresa = sEmpresaContabil;
  r.periodo = sPeriodoContabil;
  if (!Q_Inconsistencia->active()) return r;
  const auto& rows = Q_Inconsistencia->result();
  auto text = [&](size_t row, const char* field) {
    const int c = rows.columnIndex(QString::fromLatin1(field));
    if (c < 0) return QString();
    return db::Field(&rows.columns[c], &rows.rows[row][c]).asString();
  };
  for (size_t i = 0; i < rows.rows.size(); ++i)
    r.linhas.push_back(LinhaInconsistencia{text(i, "CODIGO_EMPRESA"), text(i, "DATA"), text(i, "CHAVE"),
                                           text(i, "ESPECIE"), text(i, "DOCUMENTO"), text(i, "DESCRICAO_ERRO")});
  return r;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
  const RelatorioInconsistencias r = relatorio();
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(RelatorioInconsistencias::titulo());
  QPrintPreviewDialog preview(&printer, this);
  preview.setObjectName(QStringLiteral("PreviewInconsistencias"));
  preview.setWindowTitle(RelatorioInconsistencias::titulo());
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&r](QPrinter* p) { guarded([&] { r.imprime(*p); }); });
  preview.exec();
}

}  // namespace host
