#pragma once
// The library-wide dialogs created when the library starts (lookup dialogs and the error form),
// and the routing of uncaught errors to the error form.
#include <QObject>
#include <QString>

namespace host {

void createSharedDialogs();
void freeSharedDialogs();

// Makes the error form the handler of uncaught errors of the host's event loop.
void installTranslateHandler();

// Receives uncaught errors from the host (through the application property
// "uncaughtErrorHandler") and hands them to the error form.
class UncaughtErrorRouter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
 public slots:
  void translate(const QString& message);
};

}  // namespace host
