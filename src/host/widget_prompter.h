#pragma once
// The prompter of the running station: the platform message dialog with Portuguese captions and
// buttons, TF_MensagemPadrao for the standard message, the shared TF_ImpressaoEtiquetasMensagem
// for the station message box, and the input dialog for texts and passwords.
#include "platform/ui/prompter.h"

namespace host {

class WidgetPrompter final : public ui::Prompter {
 public:
  ui::Button message(const QString& text, ui::MessageType type, const ui::Buttons& buttons) override;
  void standardMessage(const QString& text, int fontSize, bool errorSound) override;
  int stationMessage(const ui::StationMessage& message) override;
  std::optional<QString> askText(const ui::TextRequest& request) override;

  // Captions and button texts of the message dialog.
  static QString captionFor(ui::MessageType type);
  static QString buttonText(ui::Button button);
  // The button that Esc (or closing the window) answers: Cancel, else No, else OK, else the last.
  static ui::Button escapeButton(const ui::Buttons& buttons);
};

// The process-wide instance the library installs when it starts.
WidgetPrompter& widgetPrompter();

}  // namespace host
