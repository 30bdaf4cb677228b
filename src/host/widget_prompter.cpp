#include "host/widget_prompter.h"

#include "host/standard_message.h"
#include "host/station_message.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace host {

QString WidgetPrompter::captionFor(ui::MessageType type) {
  switch (type) {
    case ui::MessageType::Warning: return QStringLiteral("Aviso");
    case ui::MessageType::Error: return QStringLiteral("Erro");
    case ui::MessageType::Information: return QStringLiteral("Informação");
    case ui::MessageType::Confirmation: return QStringLiteral("Confirmação");
    case ui::MessageType::Custom: break;
  }
  return QStringLiteral("Mensagem");
}

QString WidgetPrompter::buttonText(ui::Button b) {
  switch (b) {
    case ui::Button::Yes: return QStringLiteral("&Sim");
    case ui::Button::No: return QStringLiteral("&Não");
    case ui::Button::Ok: return QStringLiteral("OK");
    case ui::Button::Cancel: return QStringLiteral("Cancelar");
    case ui::Button::Abort: return QStringLiteral("&Abortar");
    case ui::Button::Retry: return QStringLiteral("&Repetir");
    case ui::Button::Ignore: return QStringLiteral("&Ignorar");
    case ui::Button::All: return QStringLiteral("&Todos");
    case ui::Button::NoToAll: return QStringLiteral("N&ão para todos");
    case ui::Button::YesToAll: return QStringLiteral("Sim para &todos");
    case ui::Button::None: break;
  }
  return QString();
}

ui::Button WidgetPrompter::escapeButton(const ui::Buttons& buttons) {
  for (ui::Button wanted : {ui::Button::Cancel, ui::Button::No, ui::Button::Ok})
    if (std::find(buttons.begin(), buttons.end(), wanted) != buttons.end()) return wanted;
  return buttons.empty() ? ui::Button::None : buttons.back();
}

ui::Button WidgetPrompter::message(const QString& text, ui::MessageType type, const ui::Buttons& requested) {
  const ui::Buttons buttons = requested.empty() ? ui::Buttons{ui::Button::Ok} : requested;
  QMessageBox box;
  box.setObjectName(QStringLiteral("MessageDlg"));
  box.setWindowTitle(captionFor(type));
  box.setText(text);
  switch (type) {
    case ui::MessageType::Warning: box.setIcon(QMessageBox::Warning); break;
    case ui::MessageType::Error: box.setIcon(QMessageBox::Critical); break;
    case ui::MessageType::Information: box.setIcon(QMessageBox::Information); break;
    case ui::MessageType::Confirmation: box.setIcon(QMessageBox::Question); break;
    case ui::MessageType::Custom: break;
  }
  const ui::Button onEscape = escapeButton(buttons);
  std::vector<std::pair<QAbstractButton*, ui::Button>> map;
  for (ui::Button b : buttons) {
    const bool rejects = b == ui::Button::No || b == ui::Button::Cancel || b == ui::Button::Abort;
    QAbstractButton* w = box.addButton(buttonText(b), rejects ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    w->setObjectName(QStringLiteral("btn") + ui::buttonName(b));
    map.emplace_back(w, b);
    if (b == onEscape) box.setEscapeButton(w);
  }
  box.setDefaultButton(qobject_cast<QPushButton*>(map.front().first));
  box.exec();
  for (const auto& [widget, b] : map)
    if (box.clickedButton() == widget) return b;
  return onEscape;
}

void WidgetPrompter::standardMessage(const QString& text, int fontSize, bool errorSound) {
  TF_MensagemPadrao::exibe(text, fontSize, errorSound);
}

int WidgetPrompter::stationMessage(const ui::StationMessage& message) {
  return F_ImpressaoEtiquetasMensagem()->mostra(message);
}

std::optional<QString> WidgetPrompter::askText(const ui::TextRequest& r) {
  QInputDialog dialog;
  dialog.setObjectName(QStringLiteral("InputQuery"));
  dialog.setWindowTitle(r.caption);
  dialog.setLabelText(r.prompt);
  dialog.setTextValue(r.initial);
  dialog.setTextEchoMode(r.password ? QLineEdit::Password : QLineEdit::Normal);
  dialog.setOkButtonText(QStringLiteral("OK"));
  dialog.setCancelButtonText(QStringLiteral("Cancelar"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

WidgetPrompter& widgetPrompter() {
  static WidgetPrompter p;
  return p;
}

}  // namespace host
