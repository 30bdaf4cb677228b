#pragma once
// Logging category of the printer roads ("saida.print"): technical causes of failed transports.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPrint)
