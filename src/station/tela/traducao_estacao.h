#pragma once
// The captions of the station screen in the station's languages: 1 Portuguese (the system's own
// texts), 2 Spanish, 3 English, from the translation files (translations/saida_producao_*.ts,
// context "TF_ImpressaoEtiquetas").
#include <QString>

namespace station {

// The caption in the language, or the Portuguese text itself when it has no translation (or the
// language's file is missing).
QString traduzir(const QString& portugues, int idioma);

}  // namespace station
