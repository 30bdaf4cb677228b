#include "host_application.h"

#include "platform/ui/prompter.h"

#include <QMessageBox>
#include <QVariant>
#include <cstdio>

bool HostApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const ui::SilentStop&) {
    return false;
  } catch (const std::exception& e) {
    reportUncaught(QString::fromUtf8(e.what()));
  } catch (...) {
    reportUncaught(QStringLiteral("unknown error"));
  }
  return false;
}

void HostApplication::reportUncaught(const QString& message) {
  QObject* handler = property("uncaughtErrorHandler").value<QObject*>();
  if (handler && QMetaObject::invokeMethod(handler, "translate", Qt::DirectConnection, Q_ARG(QString, message))) return;
  std::fprintf(stderr, "erp-host: %s\n", message.toUtf8().constData());
  QMessageBox::critical(nullptr, QStringLiteral("ERP"), message);
}
