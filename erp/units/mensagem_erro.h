#pragma once
// Operator text for the message of a database error (ZENTA.PKG_ERRO.MENSAGEM_ERRO).
#include <QString>

namespace erp {

// Translates the text of an error raised by the plant database (or by Oracle, for texts that
// carry ORA- codes) into a text for the operator:
//  - application errors of the ERP ("ORA-20nnn: text") give their own text;
//  - unique, not-null, foreign-key and check violations, busy or locked database, full disk,
//    read-only or unreachable database give a fixed explanation naming the table and columns;
//  - other technical database errors give a generic text that sends the operator to support;
//  - any other text (messages of the application itself, "Sequence X não existe!") is returned
//    unchanged. An empty or null text gives an empty text.
QString mensagemErroOperador(const QString& textoErro);

}  // namespace erp
