#pragma once
// The captions of the station screen in the station's languages: 1 Portuguese (the system's own
// texts), 2 Spanish, 3 English.
#include <QString>

namespace station {

// The caption in the language, or the Portuguese text itself when it has no translation.
QString traduzir(const QString& portugues, int idioma);

}  // namespace station
