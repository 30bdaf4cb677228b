#pragma once
// Weight displays keep their large font while the number fits; a number wider than the display
// (a tare of thousands of pieces, a gross weight of a platform scale) is drawn in a smaller font
// instead of being cut.
#include <QObject>
#include <QString>
#include <initializer_list>

class QFont;
class QLabel;

namespace station {

class AjusteMostrador : public QObject {
  Q_OBJECT
 public:
  // Watches the labels (the ajuste lives as long as the first label's parent).
  static void instalar(std::initializer_list<QLabel*> mostradores);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

// The largest point size up to `base` (at least `minimo`) at which `texto` fits `largura` pixels.
int pontoQueCabe(const QFont& fonte, const QString& texto, int largura, int base, int minimo = 8);

}  // namespace station
