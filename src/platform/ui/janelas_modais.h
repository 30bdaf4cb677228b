#pragma once
// Every modal window of the application, whoever opens it (a QDialog run with exec(), a message
// box, the error form, a prompt of the Prompter): how many are open now and how many have closed
// since the process started. Code that reads a peripheral asks it whether a reading arrived
// behind a window the operator had in front of him.
//
// The count watches the application's show and hide events through one event filter, installed
// the first time it is asked for; prompts of the Prompter that show no window (a scripted
// prompter) count through the Prompter's own counts.
#include <QtGlobal>

class QWidget;

namespace ui {

// Modal windows and prompts open now.
int modaisAbertas();
// The same without `tela` and the windows it lies on (a screen that is itself shown modal).
int modaisAbertasSobre(const QWidget* tela);
// Modal windows and prompts closed so far; it only grows.
quint64 modaisFechadas();

// A mark taken before a piece of work: afterwards, whether a modal window or a prompt was open
// or closed in between.
class MarcaModais {
 public:
  MarcaModais();
  bool houveModal() const;

 private:
  quint64 fechadas_;
  int abertas_;
};

}  // namespace ui
