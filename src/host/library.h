#pragma once
// The plug-in's life: start when the host loads it, the three exports, and the release.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QObject;

namespace host {

// Creates the library-wide objects (lookup dialogs, error form, data module) in their order and
// sets the process date format. Runs once; called by the exports when the host has not.
void LibraryStart();
// Frees them in the same order and runs the component finalise step.
void LibraryRelease();
bool libraryStarted();

// The steps of the exports, callable from C++ (the C exports forward to these).
void DBSync(void* handle);
void ExImpressaoEtiquetasLogin(bool modal);

// Reads the "*BDE*" session rows through Database1, deletes them, and returns their lines.
QStringList LeParametrosSessao();

// The process-wide short date format ("dd/mm/yyyy").
QString shortDateFormat();

// The login form the export opens. The station login registers its own; tests may replace it.
using LoginFactory = std::function<QDialog*()>;
void setLoginFactory(LoginFactory factory);

// The clock guard: more than three hours (0.125 day) between server and workstation.
bool clocksDisagree(double serverDays, double workstationDays);

// Date-times as days since 30/12/1899, the way the guard compares them.
double toDays(const QDateTime& dt);

}  // namespace host

// C exports with the host's argument order.
extern "C" {
void DBSync(void* ignored1, void* handle, void* ignored3);
void Ex_F_ImpressaoEtiquetasLogin(void* ignored, unsigned char modal);
void LibExit();
}
