#pragma once
// The station's three languages: 1 Portuguese (the system's own texts), 2 Spanish, 3 English.
// Spanish and English come from Qt translation files next to the plug-in or in the folder of the
// "translations/dir" setting (saida_producao_es.qm, saida_producao_en.qm).
#include <QString>

namespace host {

void applyLanguage(int index);
int currentLanguage();
// Loads the grid pack's "traducaodevexpress.ini" captions (section per language) for the grids.
void loadGridTranslations(const QString& file);
// A grid caption translated through that file, or `caption` itself.
QString gridCaption(const QString& key, const QString& caption);

}  // namespace host
