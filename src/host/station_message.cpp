#include "host/station_message.h"

#include "platform/config/settings.h"
#include "platform/ui/sound_player.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <QVBoxLayout>

namespace host {

namespace {
QPointer<TF_ImpressaoEtiquetasMensagem> sharedBox;
}

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
  setModal(true);
  setFixedSize(Largura, Altura);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(2);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  layout->addWidget(Label1);

  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setWordWrap(true);
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  layout->addWidget(Panel1, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto button = [&](const char* name, const QString& caption, int valor) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, [this, valor] { pressiona(valor); });
    buttons->addWidget(b);
    return b;
  };
  B_Sim = button("B_Sim", QStringLiteral("&Sim"), static_cast<int>(ui::Button::Yes));
  B_OK = button("B_OK", QStringLiteral("&OK"), static_cast<int>(ui::Button::Ok));
  B_Nao = button("B_Nao", QStringLiteral("&Não"), static_cast<int>(ui::Button::No));
  buttons->addStretch(1);
  layout->addLayout(buttons);

  MediaPlayer1 = new ui::SoundPlayer(this);
  MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
  QString som = ui::soundFileFromSettings(config::keys::StationSound);
  if (som.isEmpty()) som = ui::soundFileFromSettings(config::keys::ErrorSound);
  MediaPlayer1->setFileName(som);

  prepara(ui::StationMessage{});
}

void TF_ImpressaoEtiquetasMensagem::prepara(const ui::StationMessage& m) {
  Label1->setText(m.label);
  Panel1->setText(m.panel);
  QFont f(QStringLiteral("Times New Roman"));
  f.setBold(true);
  f.setPointSize(m.panelFontSize.value_or(tamanhoPadraoPainel));
  Panel1->setFont(f);
  QPalette pal = Panel1->palette();
  pal.setColor(QPalette::WindowText, m.panelColor.value_or(corPadraoPainel()));
  Panel1->setPalette(pal);
  B_Sim->setVisible(m.sim);
  B_OK->setVisible(m.ok);
  B_Nao->setVisible(m.nao);
  resultado = 0;
  ajustaAoTexto();
}

namespace {

// A word wider than `largura` gets a break opportunity (zero-width space) after every character,
// so that a long code wraps instead of running out of the box.
QString quebraPalavrasLongas(const QString& texto, const QFontMetrics& fm, int largura) {
  static const QRegularExpression palavra(QStringLiteral("\\S+"));
  QString out;
  int desde = 0;
  for (auto it = palavra.globalMatch(texto); it.hasNext();) {
    const auto m = it.next();
    out += texto.mid(desde, m.capturedStart() - desde);
    const QString p = m.captured();
    if (fm.horizontalAdvance(p) <= largura) {
      out += p;
    } else {
      for (const QChar c : p) {
        out += c;
        out += QChar(0x200B);
      }
    }
    desde = m.capturedEnd();
  }
  out += texto.mid(desde);
  return out;
}

}  // namespace

void TF_ImpressaoEtiquetasMensagem::ajustaAoTexto() {
  // The box is 896 x 130; a longer text makes it taller (up to the screen) and, when even that is
  // not enough, the panel font smaller, so that every word stays inside the box.
  const QMargins mg = layout()->contentsMargins();
  const int largura = Largura - mg.left() - mg.right();
  QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
  const int alturaMaxima = tela ? tela->availableGeometry().height() : 768;
  const QString rotulo = Label1->text();
  const QString painel = Panel1->text();
  Label1->setText(quebraPalavrasLongas(rotulo, Label1->fontMetrics(), largura));
  QFont f = Panel1->font();
  int altura = Altura;
  for (;;) {
    Panel1->setFont(f);
    const int moldura = 2 * Panel1->frameWidth() + Panel1->margin() * 2;
    Panel1->setText(quebraPalavrasLongas(painel, QFontMetrics(f), largura - moldura));
    layout()->invalidate();
    altura = std::max(Altura, layout()->totalHeightForWidth(Largura));
    if (altura <= alturaMaxima || f.pointSize() <= 10) break;
    f.setPointSize(f.pointSize() - 1);
  }
  setFixedSize(Largura, std::min(altura, alturaMaxima));
}

void TF_ImpressaoEtiquetasMensagem::pressiona(int valor) {
  resultado = valor;
  QDialog::done(valor == static_cast<int>(ui::Button::No) ? QDialog::Rejected : QDialog::Accepted);
}

void TF_ImpressaoEtiquetasMensagem::reject() {
  // Esc presses "&Não" when it is shown; otherwise the box waits for one of its buttons.
  if (B_Nao->isVisible()) B_Nao->click();
}

void TF_ImpressaoEtiquetasMensagem::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  for (QPushButton* b : {B_Sim, B_OK, B_Nao})
    if (b->isVisible()) {
      b->setFocus();
      break;
    }
  MediaPlayer1->play();
}

int TF_ImpressaoEtiquetasMensagem::mostra(const ui::StationMessage& message) {
  prepara(message);
  exec();
  return resultado;
}

ui::Button TF_ImpressaoEtiquetasMensagem::modalResult() const {
  if (resultado == 0) return ui::Button::None;
  return resultado == static_cast<int>(ui::Button::No) ? ui::Button::Cancel : ui::Button::Ok;
}

TF_ImpressaoEtiquetasMensagem* F_ImpressaoEtiquetasMensagem() {
  if (!sharedBox) sharedBox = new TF_ImpressaoEtiquetasMensagem();
  return sharedBox.data();
}

void freeStationMessage() {
  TF_ImpressaoEtiquetasMensagem* box = sharedBox.data();
  sharedBox.clear();
  delete box;
}

}  // namespace host
