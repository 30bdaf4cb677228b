#pragma once
// Every modal interaction of the station goes through one Prompter: the platform message dialog
// with a type and buttons, the standard message, the station message box, text and password
// input. The application installs one that shows real dialogs; tests install a scripted one.
#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ui {

enum class MessageType { Warning, Error, Information, Confirmation, Custom };

// Values follow the platform's modal results (mrOk = 1 ... mrNo = 7).
enum class Button { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, All = 8, NoToAll = 9, YesToAll = 10 };
using Buttons = std::vector<Button>;

QString messageTypeName(MessageType t);
QString buttonName(Button b);

// The station message box: label text above, large panel text, and a subset of Sim / OK / Não.
struct StationMessage {
  QString label;
  QString panel;
  bool sim = false;
  bool ok = true;
  bool nao = false;
  std::optional<QColor> panelColor;   // default dark red
  std::optional<int> panelFontSize;   // default 21
};

// Text input (the platform's input query): caption, prompt, initial value; nullopt when cancelled.
struct TextRequest {
  QString caption;
  QString prompt;
  QString initial;
  bool password = false;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // The platform message dialog; returns the button pressed.
  virtual Button message(const QString& text, MessageType type, const Buttons& buttons) = 0;
  // The platform message box with a caption of its own (for example ".:: Advertência ::.").
  // Prompters that show no caption may keep this default.
  virtual Button messageBox(const QString& caption, const QString& text, MessageType type, const Buttons& buttons) {
    (void)caption;
    return message(text, type, buttons);
  }
  // MensagemPadrao: OK only, a font size, optionally the error sound.
  virtual void standardMessage(const QString& text, int fontSize, bool errorSound) = 0;
  // The station message box; returns `resultado` (6 Sim, 7 Não, 1 OK).
  virtual int stationMessage(const StationMessage& message) = 0;
  virtual std::optional<QString> askText(const TextRequest& request) = 0;
};

// The process-wide prompter. Until one is installed, a dialog-based default is used.
Prompter& prompter();
// Installs `p` (not owned) and returns the previous one; nullptr restores the default.
Prompter* installPrompter(Prompter* p);

// Shortcuts for the most common forms.
inline void warning(const QString& text) { prompter().message(text, MessageType::Warning, {Button::Ok}); }
inline void error(const QString& text) { prompter().message(text, MessageType::Error, {Button::Ok}); }
inline void information(const QString& text) { prompter().message(text, MessageType::Information, {Button::Ok}); }
inline bool confirm(const QString& text) {
  return prompter().message(text, MessageType::Confirmation, {Button::Yes, Button::No}) == Button::Yes;
}

}  // namespace ui

namespace ui {
// The silent stop of an operation that has already shown its refusal. Never shown to the user.
struct SilentStop {};
[[noreturn]] inline void silentStop() { throw SilentStop{}; }
}  // namespace ui
