#include "station/ajuste_mostrador.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>

namespace station {

namespace {
constexpr const char* PontoBase = "ajusteMostradorPontoBase";
}

int pontoQueCabe(const QFont& fonte, const QString& texto, int largura, int base, int minimo) {
  QFont f = fonte;
  for (int ponto = base; ponto > minimo; --ponto) {
    f.setPointSize(ponto);
    if (QFontMetrics(f).horizontalAdvance(texto) <= largura) return ponto;
  }
  return minimo;
}

void AjusteMostrador::instalar(std::initializer_list<QLabel*> mostradores) {
  QObject* dono = nullptr;
  for (QLabel* l : mostradores)
    if (l) {
      dono = l->parent() ? l->parent() : l;
      break;
    }
  if (!dono) return;
  auto* ajuste = new AjusteMostrador(dono);
  for (QLabel* l : mostradores) {
    if (!l) continue;
    l->setProperty(PontoBase, l->font().pointSize());
    l->installEventFilter(ajuste);
  }
}

bool AjusteMostrador::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    auto* l = static_cast<QLabel*>(watched);
    const int base = l->property(PontoBase).toInt();
    if (base > 0) {
      const int ponto = pontoQueCabe(l->font(), l->text(), l->contentsRect().width(), base);
      if (ponto != l->font().pointSize()) {
        // Painted at once with the new size (the label reads its font while painting).
        QFont f = l->font();
        f.setPointSize(ponto);
        l->setFont(f);
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace station
