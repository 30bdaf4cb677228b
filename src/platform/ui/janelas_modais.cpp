#include "platform/ui/janelas_modais.h"

#include "platform/ui/prompts_open.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <vector>
#include <QPointer>

namespace ui {

namespace {

bool ehModal(const QWidget* w) { return w->isWindow() && w->windowModality() != Qt::NonModal; }

class ContadorModais : public QObject {
 public:
  ContadorModais() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  }
  int abertas() {
    podar();
    return static_cast<int>(abertas_.size());
  }
  int abertasSobre(const QWidget* tela) {
    podar();
    int n = 0;
    for (const auto& w : abertas_) {
      bool abaixo = false;
      for (const QWidget* t = tela; t && !abaixo; t = t->parentWidget()) abaixo = t == w.data();
      if (!abaixo) ++n;
    }
    return n;
  }
  quint64 fechadas() {
    podar();
    return fechadas_;
  }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    const QEvent::Type t = evento->type();
    if ((t != QEvent::Show && t != QEvent::Hide) || !objeto->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(objeto);
    if (t == QEvent::Show) {
      if (ehModal(w) && !contem(w)) abertas_.push_back(w);
    } else {
      remover(w);
    }
    return false;
  }

 private:
  bool contem(QWidget* w) const {
    for (const auto& p : abertas_)
      if (p == w) return true;
    return false;
  }
  void remover(QWidget* w) {
    for (auto it = abertas_.begin(); it != abertas_.end(); ++it)
      if (*it == w) {
        abertas_.erase(it);
        ++fechadas_;
        return;
      }
  }
  // A modal window deleted while shown counts as closed.
  void podar() {
    for (auto it = abertas_.begin(); it != abertas_.end();) {
      if (it->isNull()) {
        it = abertas_.erase(it);
        ++fechadas_;
      } else {
        ++it;
      }
    }
  }
  std::vector<QPointer<QWidget>> abertas_;
  quint64 fechadas_ = 0;
};

ContadorModais& contador() {
  static ContadorModais* c = new ContadorModais;   // lives as long as the application
  return *c;
}

}  // namespace

int modaisAbertas() {
  // A prompt shows its own window, counted by both; the larger count is the truth.
  return std::max(contador().abertas(), openPrompts());
}

int modaisAbertasSobre(const QWidget* tela) { return std::max(contador().abertasSobre(tela), openPrompts()); }

quint64 modaisFechadas() { return contador().fechadas() + closedPrompts(); }

MarcaModais::MarcaModais() : fechadas_(modaisFechadas()), abertas_(modaisAbertas()) {}

bool MarcaModais::houveModal() const { return modaisFechadas() != fechadas_ || modaisAbertas() > abertas_; }

}  // namespace ui
