#include "host/languages.h"

#include "platform/config/settings.h"

#include <QCoreApplication>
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

void applyLanguage(int index) {
  active = (index >= 1 && index <= 3) ? index : 1;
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
