#include "host/shared_dialogs.h"

#include "host/error_form.h"
#include "host/station_message.h"
#include "host/widget_prompter.h"
#include "lookup/lookup_dialog.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>

namespace host {

namespace {
QPointer<UncaughtErrorRouter> router;
}

void createSharedDialogs() {
  lookup::createLookupDialogs();
  createErrorForm();
  ui::installPrompter(&widgetPrompter());
}

void freeSharedDialogs() {
  if (qApp && qApp->property("uncaughtErrorHandler").value<QObject*>() == router.data())
    qApp->setProperty("uncaughtErrorHandler", QVariant());
  delete router.data();
  ui::installPrompter(nullptr);
  lookup::freeLookupDialogs();
  freeErrorForm();
  freeStationMessage();
}

void UncaughtErrorRouter::translate(const QString& message) { handleUncaughtError(message); }

void installTranslateHandler() {
  if (!router) router = new UncaughtErrorRouter();
  if (qApp) qApp->setProperty("uncaughtErrorHandler", QVariant::fromValue<QObject*>(router.data()));
}

}  // namespace host
