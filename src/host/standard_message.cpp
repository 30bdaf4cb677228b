#include "host/standard_message.h"

#include "platform/config/settings.h"
#include "platform/ui/prompter.h"
#include "platform/ui/sound_player.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace host {

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("TF_MensagemPadrao"));
  setWindowTitle(QStringLiteral("Mensagem"));
  setModal(true);
  setMinimumWidth(560);

  auto* layout = new QVBoxLayout(this);
  lblMsg = new QLabel(this);
  lblMsg->setObjectName(QStringLiteral("lblMsg"));
  lblMsg->setAlignment(Qt::AlignCenter);
  lblMsg->setWordWrap(true);
  lblMsg->setMinimumHeight(80);
  layout->addWidget(lblMsg, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto button = [&](const char* name, const QString& caption, ui::Button result) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, [this, result] { done(static_cast<int>(result)); });
    buttons->addWidget(b);
    return b;
  };
  btnOk = button("btnOk", QStringLiteral("Ok"), ui::Button::Ok);
  btnSim = button("btnSim", QStringLiteral("&Sim"), ui::Button::Yes);
  btnNao = button("btnNao", QStringLiteral("&Não"), ui::Button::No);
  btnOk->setDefault(true);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  PlayerErro = new ui::SoundPlayer(this);
  PlayerErro->setObjectName(QStringLiteral("PlayerErro"));
  PlayerErro->setFileName(ui::soundFileFromSettings(config::keys::ErrorSound));
}

void TF_MensagemPadrao::prepara(const QString& texto, int tamanhoFonte, bool som) {
  QFont f = lblMsg->font();
  if (tamanhoFonte > 0) f.setPointSize(tamanhoFonte);
  lblMsg->setFont(f);
  lblMsg->setText(texto.trimmed());
  DisparaSomErro = som;
  btnSim->hide();
  btnNao->hide();
  btnOk->show();
  btnOk->setDefault(true);
  btnOk->setFocus();
  adjustSize();
}

void TF_MensagemPadrao::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (DisparaSomErro) PlayerErro->play();
  QCoreApplication::processEvents();
}

void TF_MensagemPadrao::exibe(const QString& texto, int tamanhoFonte, bool som) {
  auto form = std::make_unique<TF_MensagemPadrao>();
  form->prepara(texto, tamanhoFonte, som);
  form->exec();
}

void MensagemPadrao(const QString& texto, int tamanhoFonte, bool som) {
  ui::prompter().standardMessage(texto, tamanhoFonte, som);
}

}  // namespace host
