#include "platform/ui/prompter.h"

#include "platform/ui/prompts_open.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>

namespace ui {

QString messageTypeName(MessageType t) {
  switch (t) {
    case MessageType::Warning: return QStringLiteral("warning");
    case MessageType::Error: return QStringLiteral("error");
    case MessageType::Information: return QStringLiteral("information");
    case MessageType::Confirmation: return QStringLiteral("confirmation");
    case MessageType::Custom: break;
  }
  return QStringLiteral("custom");
}

QString buttonName(Button b) {
  switch (b) {
    case Button::Ok: return QStringLiteral("OK");
    case Button::Cancel: return QStringLiteral("Cancel");
    case Button::Abort: return QStringLiteral("Abort");
    case Button::Retry: return QStringLiteral("Retry");
    case Button::Ignore: return QStringLiteral("Ignore");
    case Button::Yes: return QStringLiteral("Yes");
    case Button::No: return QStringLiteral("No");
    case Button::All: return QStringLiteral("All");
    case Button::NoToAll: return QStringLiteral("NoToAll");
    case Button::YesToAll: return QStringLiteral("YesToAll");
    case Button::None: break;
  }
  return QStringLiteral("None");
}

namespace {

// Plain dialogs; the station's own message forms replace this prompter when the library starts.
class DialogPrompter final : public Prompter {
 public:
  Button message(const QString& text, MessageType type, const Buttons& buttons) override {
    return messageBox(QApplication::applicationDisplayName(), text, type, buttons);
  }

  Button messageBox(const QString& caption, const QString& text, MessageType type, const Buttons& buttons) override {
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    switch (type) {
      case MessageType::Warning: box.setIcon(QMessageBox::Warning); break;
      case MessageType::Error: box.setIcon(QMessageBox::Critical); break;
      case MessageType::Information: box.setIcon(QMessageBox::Information); break;
      case MessageType::Confirmation: box.setIcon(QMessageBox::Question); break;
      case MessageType::Custom: break;
    }
    std::vector<std::pair<QAbstractButton*, Button>> map;
    for (Button b : buttons) {
      QMessageBox::ButtonRole role = (b == Button::No || b == Button::Cancel) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
      map.emplace_back(box.addButton(localizedName(b), role), b);
    }
    box.exec();
    for (auto& [widget, b] : map)
      if (box.clickedButton() == widget) return b;
    return buttons.empty() ? Button::None : buttons.back();
  }

  void standardMessage(const QString& text, int, bool errorSound) override {
    if (errorSound) QApplication::beep();
    message(text.trimmed(), MessageType::Custom, {Button::Ok});
  }

  int stationMessage(const StationMessage& m) override {
    Buttons buttons;
    if (m.sim) buttons.push_back(Button::Yes);
    if (m.ok) buttons.push_back(Button::Ok);
    if (m.nao) buttons.push_back(Button::No);
    QString text = m.label;
    if (!m.panel.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + m.panel;
    return static_cast<int>(message(text, MessageType::Custom, buttons));
  }

  std::optional<QString> askText(const TextRequest& r) override {
    bool ok = false;
    const QString v = QInputDialog::getText(nullptr, r.caption, r.prompt,
                                            r.password ? QLineEdit::Password : QLineEdit::Normal, r.initial, &ok);
    if (!ok) return std::nullopt;
    return v;
  }

 private:
  static QString localizedName(Button b) {
    switch (b) {
      case Button::Yes: return QStringLiteral("&Sim");
      case Button::No: return QStringLiteral("&Não");
      case Button::Cancel: return QStringLiteral("Cancelar");
      case Button::Ok: return QStringLiteral("OK");
      default: return buttonName(b);
    }
  }
};

DialogPrompter& defaultPrompter() {
  static DialogPrompter p;
  return p;
}

Prompter* current = nullptr;

std::atomic<int> promptsOpen{0};
std::atomic<quint64> promptsClosed{0};

// Every prompt goes through here to the installed prompter, so that the station knows whether a
// prompt is open and how many have closed, whatever shows them.
class CountingPrompter final : public Prompter {
 public:
  Button message(const QString& text, MessageType type, const Buttons& buttons) override {
    Open o;
    return target().message(text, type, buttons);
  }
  Button messageBox(const QString& caption, const QString& text, MessageType type, const Buttons& buttons) override {
    Open o;
    return target().messageBox(caption, text, type, buttons);
  }
  void standardMessage(const QString& text, int fontSize, bool errorSound) override {
    Open o;
    target().standardMessage(text, fontSize, errorSound);
  }
  int stationMessage(const StationMessage& m) override {
    Open o;
    return target().stationMessage(m);
  }
  std::optional<QString> askText(const TextRequest& r) override {
    Open o;
    return target().askText(r);
  }

 private:
  struct Open {
    Open() { ++promptsOpen; }
    ~Open() {
      --promptsOpen;
      ++promptsClosed;
    }
  };
  static Prompter& target() { return current ? *current : defaultPrompter(); }
};

}  // namespace

Prompter& prompter() {
  static CountingPrompter counting;
  return counting;
}

Prompter& installedPrompter() { return current ? *current : defaultPrompter(); }

int openPrompts() { return promptsOpen.load(); }
quint64 closedPrompts() { return promptsClosed.load(); }

Prompter* installPrompter(Prompter* p) {
  Prompter* previous = current;
  current = p;
  return previous;
}

}  // namespace ui
