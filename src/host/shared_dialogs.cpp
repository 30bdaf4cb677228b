#include "host/shared_dialogs.h"

#include "platform/ui/prompter.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>

namespace host {

namespace {
QPointer<UncaughtErrorRouter> router;
}

void createSharedDialogs() {}

void freeSharedDialogs() {
  delete router.data();
}

void UncaughtErrorRouter::translate(const QString& message) { ui::error(message); }

void installTranslateHandler() {
  if (!router) router = new UncaughtErrorRouter();
  if (qApp) qApp->setProperty("uncaughtErrorHandler", QVariant::fromValue<QObject*>(router.data()));
}

}  // namespace host
