#include "host/languages.h"

#include "platform/config/settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>
#include <map>
#include <memory>

namespace host {

namespace {
int active = 1;
std::unique_ptr<QTranslator> translator;
std::map<QString, QString> gridCaptions;
}  // namespace

void applyLanguage(int index) {
  active = (index >= 1 && index <= 3) ? index : 1;
  if (translator) {
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
  }
  if (active == 1) return;
  const QString suffix = active == 2 ? QStringLiteral("es") : QStringLiteral("en");
  const QString dir = config::text(QStringLiteral("translations/dir"), QCoreApplication::applicationDirPath());
  auto t = std::make_unique<QTranslator>();
  if (t->load(QStringLiteral("saida_producao_") + suffix, dir) ||
      t->load(QStringLiteral(":/i18n/saida_producao_") + suffix)) {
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
