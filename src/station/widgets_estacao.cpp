#include "station/widgets_estacao.h"

#include "host/conexao_perdida.h"
#include "host/languages.h"
#include "platform/db/espera_ocupado.h"
#include "platform/db/value.h"

#include <QAbstractButton>
#include <algorithm>
#include <QAction>
#include <QThread>
#include <QTimer>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace station {

QLabel* rotulo(const QString& texto, QWidget* pai, int tamanho, bool negrito) {
  auto* l = new QLabel(texto, pai);
  QFont f = l->font();
  f.setPointSize(tamanho);
  f.setBold(negrito);
  l->setFont(f);
  return l;
}

QPushButton* botao(const char* nome, const QString& texto, QWidget* pai, int altura) {
  auto* b = nomeado(new QPushButton(texto, pai), nome);
  b->setFocusPolicy(Qt::NoFocus);
  b->setMinimumHeight(altura);
  QFont f = b->font();
  f.setPointSize(10);
  f.setBold(true);
  b->setFont(f);
  return b;
}

Lampada::Lampada(const QString& objectName, QWidget* parent, int diametro)
    : QLabel(parent), diametro_(diametro), corLigada_(QColor(0, 200, 0)) {
  setObjectName(objectName);
  setProperty(host::kSemTraducao, true);   // its state text follows the active language itself
  setFixedSize(diametro + 4, diametro + 4);
  pintar();
}

void Lampada::setLigada(bool ligada) {
  if (ligada == ligada_) return;
  ligada_ = ligada;
  pintar();
}

void Lampada::setCorLigada(const QColor& cor) {
  corLigada_ = cor;
  pintar();
}

void Lampada::pintar() {
  QPixmap pix(diametro_ + 4, diametro_ + 4);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(ligada_ ? corLigada_ : QColor(70, 70, 70));
  p.drawEllipse(2, 2, diametro_, diametro_);
  p.end();
  setPixmap(pix);
  setToolTip(ligada_ ? tr("Ligada") : tr("Desligada"));
}

RotuloAjustado::RotuloAjustado(const QString& objectName, const QString& amostra, QWidget* parent, int minimo,
                               int maximo)
    : QLabel(parent), amostra_(amostra), minimo_(minimo), maximo_(maximo) {
  setObjectName(objectName);
  QFont f = font();
  f.setPointSize(minimo_);
  setFont(f);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

int RotuloAjustado::flags() const { return static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0); }

namespace {
QString semRetorno(const QString& texto) { return QString(texto).remove(QLatin1Char('\r')); }
}  // namespace

QSize RotuloAjustado::minimumSizeHint() const {
  QFont f = font();
  f.setPointSize(minimo_);
  const QSize texto = QFontMetrics(f).boundingRect(QRect(0, 0, 10000, 10000), flags() & ~Qt::TextWordWrap,
                                                   semRetorno(amostra_)).size();
  const QMargins m = contentsMargins();
  return QSize(texto.width() + m.left() + m.right() + 2 * margin() + 4,
               texto.height() + m.top() + m.bottom() + 2 * margin() + 2);
}

QSize RotuloAjustado::sizeHint() const { return minimumSizeHint(); }

int RotuloAjustado::heightForWidth(int largura) const {
  const QMargins m = contentsMargins();
  const int extra = m.top() + m.bottom() + 2 * margin();
  const QRect area(0, 0, largura - m.left() - m.right() - 2 * margin(), 100000);
  QFont f = font();
  f.setPointSize(pontosPara(amostra_, area));
  const int altura = QFontMetrics(f).boundingRect(area, flags(), semRetorno(amostra_)).height();
  return std::max(altura + extra + 2, minimumSizeHint().height());
}

int RotuloAjustado::pontosPara(const QString& texto, const QRect& area) const {
  const QString t = semRetorno(texto);
  auto cabe = [&](int pontos) {
    QFont f = font();
    f.setPointSize(pontos);
    const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, area.width(), 100000), flags(), t);
    return r.width() <= area.width() && r.height() <= area.height();
  };
  int baixo = minimo_;
  int alto = maximo_;
  if (!cabe(baixo)) return baixo;
  while (baixo < alto) {
    const int meio = (baixo + alto + 1) / 2;
    if (cabe(meio)) baixo = meio;
    else alto = meio - 1;
  }
  return baixo;
}

void RotuloAjustado::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  const int pontos = pontosPara(amostra_, contentsRect().adjusted(margin(), margin(), -margin(), -margin()));
  if (pontos != font().pointSize()) {
    QFont f = font();
    f.setPointSize(pontos);
    setFont(f);
  }
}

void RotuloAjustado::paintEvent(QPaintEvent* event) {
  // The frame and the background as the label draws them; the text at the fitted size.
  QFrame::paintEvent(event);
  const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  QFont f = font();
  const int cabe = pontosPara(text(), area);
  if (cabe < f.pointSize()) f.setPointSize(cabe);
  QPainter p(this);
  p.setFont(f);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  p.drawText(area, flags(), semRetorno(text()));
}

namespace {
constexpr int kPontosMinimos = 8;
constexpr int kPontosMaximos = 12;

QString semMnemonico(QString texto) {
  texto.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  texto.remove(QLatin1Char('&'));
  texto.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return texto;
}
}  // namespace

BarraTeclas::BarraTeclas(QWidget* parent) : QWidget(parent), linha_(new QHBoxLayout(this)) {
  linha_->setContentsMargins(0, 0, 0, 0);
  linha_->setSpacing(4);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BarraTeclas::adicionar(QWidget* item) {
  itens_.push_back(item);
  linha_->addWidget(item, 1);
}

std::vector<QAbstractButton*> BarraTeclas::botoesVisiveis() const {
  std::vector<QAbstractButton*> v;
  for (QWidget* item : itens_) {
    if (!item->isVisibleTo(this)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(item)) v.push_back(b);
    for (QAbstractButton* b : item->findChildren<QAbstractButton*>())
      if (b->isVisibleTo(this)) v.push_back(b);
  }
  return v;
}

int BarraTeclas::larguraCom(int pontos) const {
  const std::vector<QAbstractButton*> botoes = botoesVisiveis();
  int total = botoes.empty() ? 0 : linha_->spacing() * static_cast<int>(botoes.size() - 1);
  for (QAbstractButton* b : botoes) {
    const QString texto = semMnemonico(b->text());
    // The button's own room around its caption, which does not depend on the font.
    const int folga = b->sizeHint().width() - QFontMetrics(b->font()).horizontalAdvance(texto);
    QFont f = b->font();
    f.setPointSize(pontos);
    total += QFontMetrics(f).horizontalAdvance(texto) + std::max(folga, 8);
  }
  return total;
}

QSize BarraTeclas::minimumSizeHint() const {
  int altura = 0;
  for (QAbstractButton* b : botoesVisiveis()) altura = std::max(altura, b->minimumHeight());
  return QSize(larguraCom(kPontosMinimos), std::max(altura, 32));
}

QSize BarraTeclas::sizeHint() const { return QSize(larguraCom(10), minimumSizeHint().height()); }

void BarraTeclas::ajustar() {
  if (ajustando_) return;
  ajustando_ = true;
  // The largest captions whose buttons, as they measure themselves, fit the bar. Only a font that
  // changes invalidates a layout: an invalidated layout asks for a new layout request, which comes
  // back here, so the bar settles as soon as the fonts fit.
  for (int p = kPontosMaximos; p >= kPontosMinimos; --p) {
    if (p > kPontosMinimos && larguraCom(p) > width()) continue;
    bool mudou = false;
    for (QAbstractButton* b : botoesVisiveis()) {
      if (b->font().pointSize() == p) continue;
      QFont f = b->font();
      f.setPointSize(p);
      b->setFont(f);
      mudou = true;
    }
    if (mudou) {
      for (QWidget* item : itens_)
        if (item->layout()) item->layout()->invalidate();
      linha_->invalidate();
    }
    if (linha_->minimumSize().width() <= width()) break;
  }
  ajustando_ = false;
}

void BarraTeclas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ajustar();
}

bool BarraTeclas::event(QEvent* event) {
  const bool r = QWidget::event(event);
  // A button shown or hidden changes what must fit.
  if (event->type() == QEvent::LayoutRequest) ajustar();
  return r;
}

AvisoBancoOcupado::AvisoBancoOcupado(const QString& objectName, QWidget* parent)
    : QLabel(parent), apagar_(new QTimer(this)) {
  setObjectName(objectName);
  QFont f = font();
  f.setPointSize(10);
  f.setBold(true);
  setFont(f);
  setMargin(2);
  // Room for the longest notice, so that none is cut.
  const QFontMetrics m(f);
  int largura = 0;
  for (const QString& t : {texto(99.9), textoReconexao(99), textoDesconectado()}) largura = std::max(largura, m.horizontalAdvance(t));
  setMinimumWidth(largura + 2 * margin() + 8);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(255, 176, 0));
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
  apagar_->setSingleShot(true);
  apagar_->setInterval(300);
  connect(apagar_, &QTimer::timeout, this, &AvisoBancoOcupado::apagar);
  // Only the screen's own thread: that is the one whose wait freezes the screen.
  chave_ = db::adicionarObservadorOcupado([this](std::chrono::milliseconds esperado) {
    if (QThread::currentThread() == thread()) mostrar(texto(static_cast<double>(esperado.count()) / 1000.0));
  });
  chaveReconexao_ = db::adicionarObservadorReconexao([this](int tentativa) {
    if (QThread::currentThread() != thread()) return;
    ultimaTentativa_ = tentativa;
    mostrar(textoReconexao(tentativa));
  });
  chaveRefeita_ = db::adicionarObservadorConexaoRefeita([this] {
    if (QThread::currentThread() != thread()) return;
    // Made again: the station goes on by itself.
    desconectado_ = false;
    ultimaTentativa_ = 0;
    if (!apagar_->isActive()) apagar();
  });
  // An error of the screen's work that only says the connection was lost stays here, in place
  // of the error form, until the connection is made again.
  chaveConexaoPerdida_ = host::adicionarAvisoConexaoPerdida([this](const QString&) {
    desconectado_ = true;
    if (!apagar_->isActive()) apagar();
  });
}

AvisoBancoOcupado::~AvisoBancoOcupado() {
  db::removerObservadorOcupado(chave_);
  db::removerObservadorReconexao(chaveReconexao_);
  db::removerObservadorConexaoRefeita(chaveRefeita_);
  host::removerAvisoConexaoPerdida(chaveConexaoPerdida_);
}

QString AvisoBancoOcupado::texto(double segundos) {
  return QStringLiteral("Banco de dados ocupado - aguardando %1 s").arg(segundos, 0, 'f', 1);
}

QString AvisoBancoOcupado::textoReconexao(int tentativa) {
  return QStringLiteral("Banco de dados desconectado - reconectando (tentativa %1)...").arg(tentativa);
}

QString AvisoBancoOcupado::textoDesconectado() { return QStringLiteral("Banco de dados desconectado - reconectando..."); }

void AvisoBancoOcupado::mostrar(const QString& t) {
  setText(t);
  setAutoFillBackground(true);
  // The event loop is not running: paint now. The timer clears the text once it runs again.
  repaint();
  apagar_->start();
}

void AvisoBancoOcupado::apagar() {
  if (desconectado_) {
    // Still lost: the notice stays, with the last attempt made.
    setText(ultimaTentativa_ > 0 ? textoReconexao(ultimaTentativa_) : textoDesconectado());
    setAutoFillBackground(true);
    return;
  }
  clear();
  setAutoFillBackground(false);
}

bool ModeloCaixasEmitidas::estornada(int linha) const {
  const db::Query* q = query();
  if (!q || !q->active() || linha < 0 || linha >= rowCount()) return false;
  return db::toFloat(q->result().value(static_cast<size_t>(linha), QStringLiteral("ESTORNO"))) == 1;
}

QVariant ModeloCaixasEmitidas::data(const QModelIndex& index, int role) const {
  if (index.isValid() && (role == Qt::ForegroundRole || role == Qt::FontRole || role == Qt::ToolTipRole) &&
      estornada(index.row())) {
    if (role == Qt::ForegroundRole) return QColor(200, 0, 0);
    if (role == Qt::ToolTipRole) return tr("Estornada");
    // Only the strike-out: the view's own font gives the rest.
    QFont f;
    f.setStrikeOut(true);
    return f;
  }
  return QueryTableModel::data(index, role);
}

bool ModeloCaixasEmitidas::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && query() && query()->active() && haMaisAntigas && haMaisAntigas();
}

void ModeloCaixasEmitidas::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent) || !paginaMaisAntiga) return;
  const db::Rows pagina = paginaMaisAntiga();
  if (pagina.empty()) return;
  db::Query* q = query();
  const int inicio = q->recordCount();
  beginInsertRows({}, inicio, inicio + static_cast<int>(pagina.rows.size()) - 1);
  for (const auto& linha : pagina.rows) {
    QVariantMap valores;
    for (std::size_t c = 0; c < pagina.columns.size() && c < linha.size(); ++c) valores.insert(pagina.columns[c].name, linha[c]);
    q->insertLocalRow(q->recordCount(), valores);
  }
  endInsertRows();
}

TF_ImpressaoEtiquetasTara::TF_ImpressaoEtiquetasTara(QWidget* parent) : ui::TFilter5(parent) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetasTara"));
  setWindowTitle(QStringLiteral("Informe a Tara..."));
  NumEdit2 = new QDoubleSpinBox(this);
  NumEdit2->setObjectName(QStringLiteral("NumEdit2"));
  NumEdit2->setDecimals(3);
  NumEdit2->setRange(-999999, 999999);
  QFont f = NumEdit2->font();
  f.setPointSize(20);
  NumEdit2->setFont(f);
  clientLayout()->addWidget(NumEdit2);
  Ok1 = new QAction(QStringLiteral("&Ok"), this);
  Ok1->setShortcut(Qt::Key_Return);
  connect(Ok1, &QAction::triggered, SpeedButton2, &QToolButton::click);
  Cancel1 = new QAction(QStringLiteral("&Cancel"), this);
  Cancel1->setShortcut(Qt::Key_Escape);
  connect(Cancel1, &QAction::triggered, SpeedButton1, &QToolButton::click);
  addAction(Ok1);
  addAction(Cancel1);
}

}  // namespace station
