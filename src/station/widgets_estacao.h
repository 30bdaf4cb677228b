#pragma once
// Small widgets of the station screen: the lamps (scale connection and weight confirmation), the
// displays whose text grows with the screen, and the tare dialog.
#include "platform/ui/base_forms.h"
#include "platform/ui/query_model.h"

#include <QLabel>

#include <functional>

#include <vector>

class QAbstractButton;
class QAction;
class QTimer;
class QHBoxLayout;
class QDoubleSpinBox;
class QPushButton;

namespace station {

// The builders of the screen's and its panels' controls, so that every panel looks the same.
template <typename W>
W* nomeado(W* w, const char* nome) {
  w->setObjectName(QString::fromLatin1(nome));
  return w;
}
// A caption in `tamanho` points, bold when asked.
QLabel* rotulo(const QString& texto, QWidget* pai, int tamanho = 10, bool negrito = false);
// A key of the screen: a bold 10-point caption, never the keyboard focus (its function key or a
// click presses it), at least `altura` pixels high.
QPushButton* botao(const char* nome, const QString& texto, QWidget* pai, int altura = 40);

// A round lamp with a caption under it, unmistakable from a metre away: bright green when on,
// dark grey when off.
class Lampada : public QLabel {
  Q_OBJECT
 public:
  explicit Lampada(const QString& objectName, QWidget* parent = nullptr, int diametro = 34);
  bool ligada() const { return ligada_; }
  void setLigada(bool ligada);
  void setCorLigada(const QColor& cor);

 private:
  void pintar();
  bool ligada_ = false;
  int diametro_;
  QColor corLigada_;
};

// A label whose font follows its size, so that a weight read from a metre or two away uses the
// room a larger display gives it. The font is the largest (between `minimo` and `maximo` points)
// at which the sample text fits; a longer text is drawn smaller so that it never overflows. The
// size hints depend on the sample at the smallest font only, so a font change never moves the
// layout.
class RotuloAjustado : public QLabel {
  Q_OBJECT
 public:
  RotuloAjustado(const QString& objectName, const QString& amostra, QWidget* parent, int minimo = 14,
                 int maximo = 200);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // As tall as the sample needs at the size its width allows: the room left goes elsewhere.
  bool hasHeightForWidth() const override { return sizePolicy().verticalPolicy() != QSizePolicy::Ignored; }
  int heightForWidth(int largura) const override;
  // Points that fit `texto` in `area` (never below the minimum).
  int pontosPara(const QString& texto, const QRect& area) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int flags() const;
  QString amostra_;
  int minimo_;
  int maximo_;
};

// The row of function-key buttons: they share the width, with the largest font (8 to 12 points)
// at which every caption of the visible buttons fits.
class BarraTeclas : public QWidget {
  Q_OBJECT
 public:
  explicit BarraTeclas(QWidget* parent = nullptr);
  // A button, or a panel holding buttons.
  void adicionar(QWidget* item);
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
  // Width the visible buttons need with captions of that many points.
  int larguraCom(int pontos) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void ajustar();
  std::vector<QAbstractButton*> botoesVisiveis() const;
  QHBoxLayout* linha_;
  std::vector<QWidget*> itens_;
  bool ajustando_ = false;
};

// "Banco de dados ocupado": shown while a statement of the screen waits for a plant file that
// another connection holds, painted at once (the screen's thread is the one waiting), and
// cleared as soon as the screen runs again. It keeps its room in the layout so that it can be
// painted without a new layout. A lost connection to a plant server being made again is shown
// here the same way, with its attempt.
class AvisoBancoOcupado : public QLabel {
  Q_OBJECT
 public:
  explicit AvisoBancoOcupado(const QString& objectName, QWidget* parent = nullptr);
  ~AvisoBancoOcupado() override;
  static QString texto(double segundos);
  static QString textoReconexao(int tentativa);
  // The connection was lost and is made again at the next statement (the error that said so
  // reached the error path): shown until it is made again.
  static QString textoDesconectado();
  bool ocupado() const { return !text().isEmpty(); }
  bool desconectado() const { return desconectado_; }

 private:
  void mostrar(const QString& texto);
  void apagar();
  int chave_ = 0;
  int chaveReconexao_ = 0;
  int chaveConexaoPerdida_ = 0;
  int chaveRefeita_ = 0;
  bool desconectado_ = false;
  int ultimaTentativa_ = 0;
  QTimer* apagar_ = nullptr;
};

// The boxes issued at the workstation. A reversed box (`ESTORNO` = 1) stays in the list, struck
// through in red, with "Estornada" as its hint, so that it is never taken for a box produced (a
// box whose reversal awaits approval, `ESTORNO` = 2, is still produced). The list opens with the
// newest boxes; older ones are read a page at a time as the operator scrolls down to them.
class ModeloCaixasEmitidas : public ui::QueryTableModel {
  Q_OBJECT
 public:
  using ui::QueryTableModel::QueryTableModel;
  bool estornada(int linha) const;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The older boxes: whether the plant may hold more than the list shows, and the next page of
  // them (rows with the query's columns), which the model appends to the query.
  std::function<bool()> haMaisAntigas;
  std::function<db::Rows()> paginaMaisAntiga;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
};

// "Informe a Tara...": one weight field; Enter confirms, Esc cancels. Every tare computation
// writes the packaging weight into it.
class TF_ImpressaoEtiquetasTara : public ui::TFilter5 {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetasTara(QWidget* parent = nullptr);
  QDoubleSpinBox* NumEdit2 = nullptr;
  QAction* Ok1 = nullptr;
  QAction* Cancel1 = nullptr;
};

}  // namespace station
