#pragma once
// The ERP desktop host's application object. Like the ERP's own, it sends every error that no
// handler caught to the handler a plug-in installed (the application property
// "uncaughtErrorHandler": an object with a slot translate(QString)); silent stops end quietly.
#include <QApplication>

class HostApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
  // Shows an error through the installed handler, or on stderr and a plain dialog without one.
  void reportUncaught(const QString& message);
};
