#pragma once
// A lost connection to the plant database is not an error for the operator to close: the layer
// makes the connection again by itself at the next statement. While someone listens here (the
// station screen's notice bar), such an error reaching the uncaught-error handler
// (host::handleUncaughtError, error_form.h) goes to the listeners, on the user-interface thread,
// with its technical text, instead of the modal error form; it is logged as every error is. With
// no listener it is shown on the form as before.
#include <QString>
#include <functional>

namespace host {

using AvisoConexaoPerdida = std::function<void(const QString& textoTecnico)>;
int adicionarAvisoConexaoPerdida(AvisoConexaoPerdida aviso);
void removerAvisoConexaoPerdida(int chave);

}  // namespace host
