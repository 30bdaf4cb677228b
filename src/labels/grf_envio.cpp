#include "labels/grf_envio.h"

#include "host/session_services.h"
#include "platform/db/query.h"
#include "platform/print/cups_printer.h"
#include "platform/print/device.h"
#include "platform/ui/prompter.h"

#include <QHeaderView>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcGrf, "saida.labels.grf")

namespace {

enum Coluna { ColSelecionado, ColArquivo, ColId, ColPacote, ColStatus, NumColunas };

QString texto(double v) { return QString::number(v, 'g', 15); }

// The file's content as stored.
QString conteudoArquivo(double idArquivo) {
  db::Query q(host::dataBase());
  q.setSql(QStringList{QStringLiteral("SELECT ARQUIVO FROM ZENTA_PCP.ARQUIVOS_GRF"),
                       QStringLiteral(" WHERE ID_ARQUIVOS_GRF = :ID_ARQUIVOS_GRF")});
  q.paramByName(QStringLiteral("ID_ARQUIVOS_GRF")).setFloat(idArquivo);
  q.open();
  if (q.isEmpty()) throw std::runtime_error(QStringLiteral("Arquivo GRF %1 não localizado").arg(texto(idArquivo)).toStdString());
  return q.fieldByName(QStringLiteral("ARQUIVO")).asString();
}

void gravaLogEnvio(const ArquivoGRF& a, const QString& porta) {
  db::Query q(host::dataBase());
  q.setSql(QStringList{
      QStringLiteral("BEGIN"),
      QStringLiteral("  INSERT INTO zenta_pcp.arquivos_grf_impressao"),
      QStringLiteral("    (id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo, data_impressao,"),
      QStringLiteral("     usuario_impressao, estacao_trabalho, porta_impressao)"),
      QStringLiteral("  VALUES (zenta_pcp.sq_arquivos_grf_impressao.NEXTVAL, :id_arquivos_grf, :descricao_pacote, :nome_arquivo,"),
      QStringLiteral("          SYSDATE, TRIM(USER), :estacao_trabalho, :porta_impressao);"),
      QStringLiteral("  COMMIT;"),
      QStringLiteral("END;")});
  q.paramByName(QStringLiteral("id_arquivos_grf")).setFloat(a.ID_ARQUIVOS_GRF);
  q.paramByName(QStringLiteral("descricao_pacote")).setText(a.DESCRICAO_PACOTE);
  q.paramByName(QStringLiteral("nome_arquivo")).setText(a.NOME_ARQUIVO);
  q.paramByName(QStringLiteral("estacao_trabalho")).setText(host::NomeEstacao());
  q.paramByName(QStringLiteral("porta_impressao")).setText(porta);
  q.execSql();
}

}  // namespace

std::vector<ArquivoGRF> LeArquivosPacotesSelecionados() {
  db::Query q(host::dataBase());
  q.setSql(QStringList{
      QStringLiteral("SELECT A.ID_ARQUIVOS_GRF, A.ID_PACOTE_GRF, A.NOME_ARQUIVO, P.DESCRICAO DESCRICAO_PACOTE"),
      QStringLiteral("  FROM ZENTA_PCP.ARQUIVOS_GRF A"),
      QStringLiteral("  JOIN ZENTA_PCP.PACOTE_GRF P ON P.ID_PACOTE_GRF = A.ID_PACOTE_GRF"),
      QStringLiteral(" WHERE A.ID_PACOTE_GRF IN (SELECT NUMERO FROM ZENTA.CLAUSULA_IN WHERE CHAVE = 1)"),
      QStringLiteral(" ORDER BY A.ID_PACOTE_GRF, A.ID_ARQUIVOS_GRF")});
  q.open();
  std::vector<ArquivoGRF> arquivos;
  for (q.first(); !q.eof(); q.next()) {
    ArquivoGRF a;
    a.SELECIONADO = 1;
    a.NOME_ARQUIVO = q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
    a.ID_ARQUIVOS_GRF = q.fieldByName(QStringLiteral("ID_ARQUIVOS_GRF")).asFloat();
    a.DESCRICAO_PACOTE = q.fieldByName(QStringLiteral("DESCRICAO_PACOTE")).asString();
    a.ID_PACOTE_GRF = q.fieldByName(QStringLiteral("ID_PACOTE_GRF")).asFloat();
    a.STATUS = QString(254, QLatin1Char(' '));
    arquivos.push_back(std::move(a));
  }
  return arquivos;
}

TF_ImpressaoEtiquetaInternaGRF_Enviar::TF_ImpressaoEtiquetaInternaGRF_Enviar(QString porta, std::vector<ArquivoGRF> arquivos,
                                                                             QWidget* parent)
    : QDialog(parent), porta_(std::move(porta)), arquivos_(std::move(arquivos)) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF_Enviar"));
  setWindowTitle(QStringLiteral("Selecionar Arquivos"));
  resize(640, 460);

  gridArquivos = new QTableWidget(0, NumColunas, this);
  gridArquivos->setObjectName(QStringLiteral("gridArquivos"));
  gridArquivos->setHorizontalHeaderLabels(
      {QString(), QStringLiteral("Arquivo GRF"), QStringLiteral("ID"), QStringLiteral("Pacote"), QStringLiteral("Status")});
  gridArquivos->horizontalHeader()->setStretchLastSection(true);
  gridArquivos->verticalHeader()->hide();
  gridArquivos->setSelectionBehavior(QAbstractItemView::SelectRows);

  mmLog = new QPlainTextEdit(this);
  mmLog->setObjectName(QStringLiteral("mmLog"));
  mmLog->setReadOnly(true);

  btnEnviar = new QPushButton(QStringLiteral("&Enviar"), this);
  btnEnviar->setObjectName(QStringLiteral("btnEnviar"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gridArquivos, 3);
  layout->addWidget(mmLog, 1);
  layout->addWidget(btnEnviar, 0, Qt::AlignRight);

  preencheGrade();
  connect(gridArquivos, &QTableWidget::itemChanged, this, &TF_ImpressaoEtiquetaInternaGRF_Enviar::itemAlterado);
  connect(btnEnviar, &QPushButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF_Enviar::Enviar);
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::preencheGrade() {
  preenchendo_ = true;
  gridArquivos->setRowCount(static_cast<int>(arquivos_.size()));
  for (int i = 0; i < static_cast<int>(arquivos_.size()); ++i) {
    auto* check = new QTableWidgetItem();
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    gridArquivos->setItem(i, ColSelecionado, check);
    for (int c = ColArquivo; c < NumColunas; ++c) {
      auto* item = new QTableWidgetItem();
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      gridArquivos->setItem(i, c, item);
    }
    preenchendo_ = true;
    atualizaLinha(i);
  }
  preenchendo_ = false;
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::atualizaLinha(int linha) {
  const bool antes = preenchendo_;
  preenchendo_ = true;
  const ArquivoGRF& a = arquivos_[static_cast<size_t>(linha)];
  gridArquivos->item(linha, ColSelecionado)->setCheckState(a.SELECIONADO == 1 ? Qt::Checked : Qt::Unchecked);
  gridArquivos->item(linha, ColArquivo)->setText(a.NOME_ARQUIVO);
  gridArquivos->item(linha, ColId)->setText(texto(a.ID_ARQUIVOS_GRF));
  gridArquivos->item(linha, ColPacote)->setText(a.DESCRICAO_PACOTE);
  gridArquivos->item(linha, ColStatus)->setText(a.STATUS);
  preenchendo_ = antes;
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::itemAlterado(QTableWidgetItem* item) {
  if (preenchendo_ || !item || item->column() != ColSelecionado) return;
  arquivos_[static_cast<size_t>(item->row())].SELECIONADO = item->checkState() == Qt::Checked ? 1 : 0;
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::setSelecionado(int linha, int valor) {
  arquivos_.at(static_cast<size_t>(linha)).SELECIONADO = valor;
  atualizaLinha(linha);
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::registraLog(const QString& linha) { mmLog->appendPlainText(linha); }

TF_ImpressaoEtiquetaInternaGRF_Enviar::Resultado TF_ImpressaoEtiquetaInternaGRF_Enviar::enviaArquivo(
    const ArquivoGRF& arquivo, QString* erro) {
  std::unique_ptr<print::Device> device;
  try {
    if (porta_ == QLatin1String("GENERIC")) {
      const QString m = QStringLiteral("Porta inválida! (") + porta_ + QLatin1Char(')');
      ui::error(m);
      throw std::runtime_error(m.toStdString());
    }
    device = (porta_ == QLatin1String("TSPRN") || porta_ == QLatin1String("PRN")) ? print::printerTextDevice()
                                                                                 : print::portDevice(porta_);
    try {
      device->open();
    } catch (const print::DeviceError& e) {
      qCWarning(lcGrf) << "port" << porta_ << "cannot be opened:" << e.detail();
      return Resultado::AcessoNegado;
    }
    const QString conteudo = conteudoArquivo(arquivo.ID_ARQUIVOS_GRF);
    device->write(conteudo.toUtf8());
    device->close();
    device.reset();
    // A file counts as sent once its log row is committed.
    gravaLogEnvio(arquivo, porta_);
    return Resultado::Enviado;
  } catch (const std::exception& e) {
    if (device) device->abort();
    *erro = QString::fromUtf8(e.what());
    qCWarning(lcGrf) << "file" << arquivo.NOME_ARQUIVO << "not sent to" << porta_ << ":" << *erro;
    return Resultado::Falhou;
  }
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::Enviar() {
  mmLog->clear();
  bool algum = false;
  for (const ArquivoGRF& a : arquivos_)
    if (a.SELECIONADO == 1) algum = true;
  if (!algum) {
    ui::warning(QStringLiteral("É Necessário selecionar ao menos um arquivo!"));
    return;
  }

  bool comFalhas = false;
  for (int i = 0; i < static_cast<int>(arquivos_.size()); ++i) {
    ArquivoGRF& a = arquivos_[static_cast<size_t>(i)];
    if (a.SELECIONADO != 1) continue;
    QString erro;
    const Resultado resultado = enviaArquivo(a, &erro);
    if (resultado == Resultado::Falhou) {
      registraLog(QStringLiteral("FALHA: ") + erro + QStringLiteral(". Arquivo ") + a.NOME_ARQUIVO);
      a.STATUS = QStringLiteral("Falhou");
      comFalhas = true;
    } else if (resultado == Resultado::AcessoNegado) {
      registraLog(QStringLiteral("FALHA: Acesso Negado. Arquivo ") + a.NOME_ARQUIVO);
      a.STATUS = QStringLiteral("Falhou");
      comFalhas = true;
    } else {
      registraLog(QStringLiteral("SUCESSO: Arquivo ") + a.NOME_ARQUIVO + QStringLiteral(" OK!"));
      a.SELECIONADO = 0;
      a.STATUS = QStringLiteral("Enviado com sucesso!");
    }
    atualizaLinha(i);
  }
  if (comFalhas)
    ui::warning(QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"));
  else
    ui::information(QStringLiteral("Procedimento de Envio concluído!"));
}
