#pragma once
// Opening and closing the scale and reader devices of the station. A device is a serial port
// (serial::ComPort) or the TCP client of a network scale (ClienteTcpBalanca); anything else is
// an unknown device. Every refusal is shown through the prompter, once, and the device stays
// closed; nothing here throws.
#include "platform/serial/com_data_packet.h"
#include "platform/serial/com_port.h"
#include "weighing/cliente_tcp_balanca.h"
#include "weighing/parametrizacao_periferico.h"

#include <QObject>
#include <QString>

namespace weighing {

inline const QString kNomeArquivoPorta = QStringLiteral("PORT.INI");
inline const QString kTituloAdvertencia = QStringLiteral(".:: Advertência ::.");

// Texts shown to the operator.
QString mensagemPortaIndisponivel(const QString& porta);
QString mensagemFalhaAberturaTcp(const QString& ip, quint16 porta, const QString& erro);
QString mensagemDispositivoDesconhecido();

// A modal warning with the caption ".:: Advertência ::." and an OK button.
void avisar(const QString& texto);

// The station's temporary folder (the system temporary folder followed by "BRIVANTA/"), created
// when missing; with a trailing "/".
QString PastaTemporaria();

// The station's design-time ports: the scale port has the component defaults (COM1, 9600 baud,
// 8 data bits, no parity, one stop bit, no flow control); the reader port the same on COM2.
serial::ComPort* criarPortaBalanca(QObject* parent);
serial::ComPort* criarPortaLeitor(QObject* parent);

// True when the port exists and nobody holds it: it opens exclusively (and is closed at once).
bool PortaSerialExiste(const QString& porta);

// Opens the scale device. True only when a serial port was opened; a TCP client is only started
// (VerificarConexaoBalancaIP tells whether it came up).
bool AbrirPortaBalanca(QObject* dispositivo, const TParametrizacaoPeriferico& p);

// Opens the serial barcode reader with its packet splitter. A station without a record takes the
// port and settings stored in "PORT.INI" and writes the port name into the record.
bool AbrirPortaLeitor(serial::ComPort* porta, serial::ComDataPacket* pacote, TParametrizacaoPeriferico& p);
// The reader of the box-detail and conference forms: the workstation's reader port and start
// string (the device's prefix) with the forms' fixed line settings (9600 baud, 8 data bits, no
// parity, one stop bit, RTS handshake, packets ended by CR LF).
TParametrizacaoPeriferico registroLeitorFormulario(const TParametrizacaoPeriferico& registro);

// Closes a device. An open serial port first stores its settings in "PORT.INI" of the temporary
// folder.
void FecharDispositivo(QObject* dispositivo);

// Stores a serial port's settings in folder + file name (an empty folder means the temporary
// folder). Other devices are not stored; failures are ignored.
void GravarConfiguracaoPorta(QObject* porta, const QString& pasta, const QString& nomeArquivo);

// Gives the non-blocking connect time to complete (twice 300 ms, letting events run); true when
// the client is connected, else the port-unavailable warning with host and port.
bool VerificarConexaoBalancaIP(ClienteTcpBalanca* cliente);

}  // namespace weighing
