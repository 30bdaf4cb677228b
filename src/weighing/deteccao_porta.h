#pragma once
// Detection of the COM port a serial scale is plugged into: the port's current name is probed
// first, then COM1 to COM20; a scale found on a numbered port other than the configured one is
// stored for the scale item through the database.
#include "platform/serial/com_port.h"
#include "weighing/parametrizacao_periferico.h"

#include <QString>
#include <optional>

namespace weighing {

// Stores the detected port of a scale item. The database implementation runs the anonymous
// block kBlocoSetarPortaSerial with the parameters p_id_parametro_balanca_item (number, null when
// the item id is null) and p_porta (text), passed by position (the plant database's block
// runner takes no named arguments).
class RegistroPortaSerial {
 public:
  virtual ~RegistroPortaSerial() = default;
  virtual void setarPortaSerialBalanca(std::optional<qint64> idParametroBalancaItem, const QString& porta) = 0;
};

inline const QString kBlocoSetarPortaSerial = QStringLiteral(
    "BEGIN\n"
    "  zenta_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(\n"
    "    :p_id_parametro_balanca_item,\n"
    "    :p_porta);\n"
    "END;");

QString mensagemBalancaNaoLocalizada();

inline constexpr int kTentativasSondagem = 31;
inline constexpr int kEsperaSondagemMs = 4;
inline constexpr int kMaximoLeituraSondagem = 1024;
inline constexpr int kUltimaPortaNumerada = 20;

// Closes the port, names it, opens it and waits up to 31 times 4 ms for data; returns what was
// read (Latin-1), empty when nothing came or the port could not be opened. The port stays open
// on the probed name when it opened.
QString SondarPorta(serial::ComPort& porta, const QString& nomePorta);

// Runs only when the record asks for detection (detectar_porta_serial = 1).
void DetectarPortaBalanca(const TParametrizacaoPeriferico& p, serial::ComPort& porta, RegistroPortaSerial& registro);

// Stores the port name for the record's scale item when the trimmed name is not empty.
void GravarPortaDetectada(const TParametrizacaoPeriferico& p, const QString& nomePorta, RegistroPortaSerial& registro);

}  // namespace weighing
