#include "host/languages.h"

#include "platform/config/settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QTranslator>
#include <dlfcn.h>
#include <map>
#include <memory>

Q_LOGGING_CATEGORY(lcIdiomas, "saida.host.languages")

namespace host {

namespace {
int active = 1;
std::unique_ptr<QTranslator> translator;
std::map<QString, QString> gridCaptions;

// Loaded translation files by language (2, 3), with the "translations/dir" setting they were
// looked up with: a changed setting loads them again.
struct Carregada {
  QString configurada;
  std::unique_ptr<QTranslator> tradutor;   // null when no file was found
};
std::map<int, Carregada> carregadas;

QString sufixo(int idioma) { return idioma == 2 ? QStringLiteral("es") : QStringLiteral("en"); }

// The folder of the binary this code is linked into (the plug-in, or a program linking it).
QString pastaDoModulo() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&pastaDoModulo), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

std::unique_ptr<QTranslator> carregar(int idioma, QString* pasta) {
  const QString nome = QStringLiteral("saida_producao_") + sufixo(idioma);
  for (const QString& p : translationDirs()) {
    auto t = std::make_unique<QTranslator>();
    if (t->load(nome, p)) {
      *pasta = p;
      return t;
    }
  }
  qCWarning(lcIdiomas).noquote() << "no translation file" << nome + QStringLiteral(".qm") << "in"
                                 << translationDirs().join(QStringLiteral(", "));
  return nullptr;
}

QTranslator* tradutorDe(int idioma) {
  const QString configurada = config::text(QStringLiteral("translations/dir")).trimmed();
  auto it = carregadas.find(idioma);
  if (it != carregadas.end() && it->second.configurada == configurada) return it->second.tradutor.get();
  Carregada c;
  c.configurada = configurada;
  QString pasta;
  c.tradutor = carregar(idioma, &pasta);
  QTranslator* t = c.tradutor.get();
  carregadas[idioma] = std::move(c);
  return t;
}

}  // namespace

QStringList translationDirs() {
  QStringList pastas;
  auto junta = [&pastas](const QString& p) {
    if (!p.isEmpty() && !pastas.contains(QDir::cleanPath(p))) pastas << QDir::cleanPath(p);
  };
  junta(config::text(QStringLiteral("translations/dir")).trimmed());
  const QString modulo = pastaDoModulo();
  if (!modulo.isEmpty()) junta(modulo + QStringLiteral("/translations"));
  if (QCoreApplication::instance()) {
    junta(QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
    junta(QCoreApplication::applicationDirPath());
  }
#ifdef SAIDA_TRANSLATIONS_BUILD_DIR
  junta(QStringLiteral(SAIDA_TRANSLATIONS_BUILD_DIR));
#endif
  return pastas;
}

QString translate(const char* context, const QString& text, int idioma) {
  if ((idioma != 2 && idioma != 3) || text.isEmpty()) return text;
  QTranslator* t = tradutorDe(idioma);
  if (!t) return text;
  const QString traduzido = t->translate(context, text.toUtf8().constData());
  return traduzido.isEmpty() ? text : traduzido;
}

bool hasTranslation(const char* context, const QString& text, int idioma) {
  if (idioma != 2 && idioma != 3) return true;
  QTranslator* t = tradutorDe(idioma);
  return t && !t->translate(context, text.toUtf8().constData()).isEmpty();
}

namespace {

// Each caption of a window: the object and the property that holds it.
template <typename F>
void cadaLegenda(QWidget& janela, F&& f) {
  f(&janela, "windowTitle");
  for (QWidget* w : janela.findChildren<QWidget*>()) {
    // Forms owned by this one are windows of their own, with their own context; values and
    // captions that their widget translates itself are marked.
    if (w->window() != &janela || w->property(kSemTraducao).toBool()) continue;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) f(w, "text");
    if (qobject_cast<QGroupBox*>(w)) f(w, "title");
    if (!w->toolTip().isEmpty() || w->property("pt_toolTip").isValid()) f(w, "toolTip");
  }
}

// Each column header of the window's tables, with its Portuguese text kept in the item.
template <typename F>
void cadaCabecalho(QWidget& janela, F&& f) {
  for (auto* t : janela.findChildren<QTableWidget*>()) {
    if (t->window() != &janela) continue;
    for (int i = 0; i < t->columnCount(); ++i)
      if (QTableWidgetItem* h = t->horizontalHeaderItem(i)) {
        if (!h->data(Qt::UserRole).isValid()) h->setData(Qt::UserRole, h->text());
        f(*h, h->data(Qt::UserRole).toString());
      }
  }
}

// Captions worth a translation: some letter in them (not a number or a mask such as "000").
bool ehLegenda(const QString& texto) {
  for (const QChar c : texto)
    if (c.isLetter()) return true;
  return false;
}

}  // namespace

namespace {

// The text in the first context that translates it (the text itself when none does).
QString traduzirEm(const QByteArrayList& contextos, const QString& texto, int idioma) {
  for (const QByteArray& c : contextos)
    if (hasTranslation(c.constData(), texto, idioma)) return translate(c.constData(), texto, idioma);
  return texto;
}

bool temEm(const QByteArrayList& contextos, const QString& texto, int idioma) {
  for (const QByteArray& c : contextos)
    if (hasTranslation(c.constData(), texto, idioma)) return true;
  return false;
}

}  // namespace

QByteArrayList windowContexts(const QWidget& window) {
  QByteArrayList contextos;
  for (const QMetaObject* m = window.metaObject(); m; m = m->superClass()) {
    QByteArray classe = m->className();
    classe = classe.mid(classe.lastIndexOf(':') + 1);
    if (classe.startsWith("TF_")) contextos << classe;
  }
  return contextos;
}

void translateWindow(QWidget& window, const char* context, int idioma) {
  translateWindow(window, QByteArrayList{QByteArray(context)}, idioma);
}

void translateWindow(QWidget& window, const QByteArrayList& context, int idioma) {
  cadaLegenda(window, [&](QObject* o, const char* propriedade) {
    const QByteArray chave = QByteArray("pt_") + propriedade;
    const QByteArray posto = QByteArray("tr_") + propriedade;
    const QString atual = o->property(propriedade).toString();
    QString original = o->property(chave.constData()).toString();
    // A caption its code changed since the last translation is a new Portuguese text.
    if (!o->property(chave.constData()).isValid() || atual != o->property(posto.constData()).toString()) {
      // Only captions change language; values (weights, products) stay.
      if (atual.isEmpty() || (!temEm(context, atual, 3) && !temEm(context, atual, 2))) {
        o->setProperty(chave.constData(), QVariant());
        o->setProperty(posto.constData(), QVariant());
        return;
      }
      original = atual;
      o->setProperty(chave.constData(), original);
    }
    const QString traduzido = traduzirEm(context, original, idioma);
    o->setProperty(posto.constData(), traduzido);
    o->setProperty(propriedade, traduzido);
  });
  cadaCabecalho(window, [&](QTableWidgetItem& h, const QString& pt) { h.setText(traduzirEm(context, pt, idioma)); });
}

QStringList untranslatedCaptions(QWidget& window, const QByteArrayList& context, int idioma) {
  QStringList faltam;
  auto confere = [&](const QString& texto) {
    if (ehLegenda(texto) && !temEm(context, texto, idioma) && !faltam.contains(texto)) faltam << texto;
  };
  cadaLegenda(window, [&](QObject* o, const char* propriedade) {
    const QString atual = o->property(propriedade).toString();
    const QVariant original = o->property((QByteArray("pt_") + propriedade).constData());
    const bool traduzida = original.isValid() && atual == o->property((QByteArray("tr_") + propriedade).constData()).toString();
    confere(traduzida ? original.toString() : atual);
  });
  cadaCabecalho(window, [&](QTableWidgetItem&, const QString& pt) { confere(pt); });
  return faltam;
}

namespace {

// Translates each form of the library when it is shown.
class TradutorJanelas : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow()) {
        // The form's class names (without their namespace), from its own to its bases, are the
        // contexts of its captions.
        const QByteArrayList contextos = windowContexts(*w);
        if (!contextos.isEmpty() && (active != 1 || w->property("pt_windowTitle").isValid())) {
          translateWindow(*w, contextos, active);
          // Once more after the form's own show handling, which may set captions of its own.
          QPointer<QWidget> janela(w);
          QMetaObject::invokeMethod(
              w, [janela, contextos] { if (janela) translateWindow(*janela, contextos, active); }, Qt::QueuedConnection);
        }
      }
    }
    return false;
  }
};

}  // namespace

void installWindowTranslator() {
  static QObject* instalado = nullptr;
  if (instalado || !qApp) return;
  instalado = new TradutorJanelas(qApp);
  qApp->installEventFilter(instalado);
}

void applyLanguage(int index) {
  active = (index >= 1 && index <= 3) ? index : 1;
  installWindowTranslator();
  if (translator) {
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
  }
  if (active == 1) return;
  QString pasta;
  if (auto t = carregar(active, &pasta)) {
    QCoreApplication::installTranslator(t.get());
    translator = std::move(t);
  }
}

int currentLanguage() { return active; }

void loadGridTranslations(const QString& file) {
  gridCaptions.clear();
  if (!QFileInfo::exists(file)) return;
  QSettings ini(file, QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("1"));
  for (const QString& key : ini.childKeys()) gridCaptions[key] = ini.value(key).toString();
  ini.endGroup();
}

QString gridCaption(const QString& key, const QString& caption) {
  auto it = gridCaptions.find(key);
  return it == gridCaptions.end() ? caption : it->second;
}

}  // namespace host
