#pragma once
// The station's three languages: 1 Portuguese (the system's own texts), 2 Spanish, 3 English.
// Spanish and English come from Qt translation files (saida_producao_es.qm, saida_producao_en.qm,
// built from translations/*.ts), looked up in the folder of the "translations/dir" setting, then
// in the "translations" folder beside the plug-in, beside the program, and last in the build's.
#include <QString>
#include <QStringList>

namespace host {

void applyLanguage(int index);
int currentLanguage();
// The folders searched for the translation files, in order.
QStringList translationDirs();
// `text` (Portuguese) in language `idioma` through the translation file of that language (context
// `context`); the text itself in Portuguese, without a file or without a translation.
QString translate(const char* context, const QString& text, int idioma);
// Loads the grid pack's "traducaodevexpress.ini" captions (section per language) for the grids.
void loadGridTranslations(const QString& file);
// A grid caption translated through that file, or `caption` itself.
QString gridCaption(const QString& key, const QString& caption);

}  // namespace host
