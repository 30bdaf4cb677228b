#pragma once
// The station's three languages: 1 Portuguese (the system's own texts), 2 Spanish, 3 English.
// Spanish and English come from Qt translation files (saida_producao_es.qm, saida_producao_en.qm,
// built from translations/*.ts), looked up in the folder of the "translations/dir" setting, then
// in the "translations" folder beside the plug-in, beside the program, and last in the build's.
#include <QByteArrayList>
#include <QString>
#include <QStringList>

class QWidget;

namespace host {

void applyLanguage(int index);
int currentLanguage();
// The folders searched for the translation files, in order.
QStringList translationDirs();
// `text` (Portuguese) in language `idioma` through the translation file of that language (context
// `context`); the text itself in Portuguese, without a file or without a translation.
QString translate(const char* context, const QString& text, int idioma);
// A caption set by code while its form shows, in the active language (context: the form's class).
inline QString caption(const char* context, const QString& text) { return translate(context, text, currentLanguage()); }
// Whether the translation file of `idioma` has `text` in `context` (also when the translation is
// the same word, as "OK").
bool hasTranslation(const char* context, const QString& text, int idioma);

// A widget with this property true is left alone by translateWindow: a value shown in a label
// (a user name), or a caption its own code translates (a lamp's state).
inline constexpr const char* kSemTraducao = "semTraducao";

// The captions of a window in language `idioma` (1 gives the Portuguese back): its title, labels,
// buttons, group boxes, tool tips and table headers, through context `context`. Each caption
// keeps its Portuguese text in a property, so that the language can change again; a text with no
// translation in either language (a value shown in a label) is left alone.
void translateWindow(QWidget& window, const char* context, int idioma);
// The same with several contexts: each caption from the first that has it.
void translateWindow(QWidget& window, const QByteArrayList& contexts, int idioma);
// The contexts of a form: its class names "TF_..." without namespace, its own first, then its
// bases' (a lookup dialog shares the captions of its base form).
QByteArrayList windowContexts(const QWidget& window);
// The captions of `window` that the translation file of `idioma` lacks (for the tests and the
// translators' check).
QStringList untranslatedCaptions(QWidget& window, const QByteArrayList& contexts, int idioma);
// Every form of the library (class name "TF_...") is shown in the active language: an
// application-wide filter translates each such window when it is shown, with its class name as
// the context. Installed once, with the language.
void installWindowTranslator();

// Loads the grid pack's "traducaodevexpress.ini" captions (section per language) for the grids.
void loadGridTranslations(const QString& file);
// A grid caption translated through that file, or `caption` itself.
QString gridCaption(const QString& key, const QString& caption);

}  // namespace host
