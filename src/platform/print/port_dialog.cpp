#include "platform/print/port_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/print/codepage.h"
#include "platform/ui/prompter.h"

namespace print {

namespace {
const QByteArray kSection("[PORTA] ");
}

QString graphicsPortFilePath() { return QDir::current().filePath(QStringLiteral("PORT.INI")); }

std::optional<QString> readGraphicsPort() {
  QFile file(graphicsPortFilePath());
  if (!file.exists()) return std::nullopt;
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QByteArray line = file.readLine();
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  // The port starts at the 8th character: "[PORTA]" and the separator before it.
  return fromAnsi(line).mid(7).trimmed();
}

void writeGraphicsPort(const QString& port) {
  const QString path = graphicsPortFilePath();
  if (QFile::exists(path) && !QFile::remove(path))
    throw std::runtime_error(QStringLiteral("%1 cannot be replaced").arg(path).toStdString());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
  const QByteArray data = kSection + toAnsi(port);
  if (file.write(data) != data.size() || !file.flush())
    throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
}

}  // namespace print

TF_PortaImpressao::TF_PortaImpressao(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("F_PortaImpressao"));
  setWindowTitle(QStringLiteral("Porta Impressão"));

  lblPorta = new QLabel(QStringLiteral("Porta"), this);
  lblPorta->setObjectName(QStringLiteral("lblPorta"));
  cbPorta = new QComboBox(this);
  cbPorta->setObjectName(QStringLiteral("cbPorta"));
  cbPorta->setEditable(true);
  cbPorta->setInsertPolicy(QComboBox::NoInsert);
  cbPorta->addItems({QStringLiteral("PRN"), QStringLiteral("TSPRN"), QStringLiteral("GENERIC"), QStringLiteral("LPT1"),
                     QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("LPT4"), QStringLiteral("COM1"),
                     QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")});
  cbPorta->setCurrentIndex(-1);
  cbPorta->setEditText(QString());
  lblPorta->setBuddy(cbPorta);

  btnOk = new QPushButton(QStringLiteral("&OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &TF_PortaImpressao::okClicked);

  auto* row = new QHBoxLayout;
  row->addWidget(lblPorta);
  row->addWidget(cbPorta, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(btnOk, 0, Qt::AlignRight);
}

void TF_PortaImpressao::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const auto port = print::readGraphicsPort()) cbPorta->setEditText(*port);
}

void TF_PortaImpressao::okClicked() {
  const QString choice = cbPorta->currentText().trimmed();
  if (choice.isEmpty()) {
    ui::error(QStringLiteral("A porta de impressão não foi selecionada!"));
    return;
  }
  try {
    print::writeGraphicsPort(choice);
  } catch (const std::exception& e) {
    ui::error(QStringLiteral("Não foi possível gravar a porta de impressão: %1").arg(QString::fromUtf8(e.what())));
    return;
  }
  accept();
}
