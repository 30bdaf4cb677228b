/*
 * Turns the raw packets of a serial reader into clean texts. abrir keeps the start string and
 * hands port and splitter to the opening routine; recebido then checks each packet against that
 * string and emits it through pacote, or reports it through pacoteDescartado.
 */
#include "station/leituras/leitor_codigo_barras.h"

#include "platform/serial/com_data_packet.h"
#include "platform/serial/com_port.h"
#include "station/leituras/codigos_leitura.h"
#include "weighing/dispositivos.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLeitor, "saida.station.reader")

namespace station {

LeitorCodigoBarras::LeitorCodigoBarras(QObject* parent)
    : QObject(parent), porta_(weighing::criarPortaLeitor(this)), pacote_(new serial::ComDataPacket(this)) {
  porta_->setObjectName(QStringLiteral("ComPortLeitor"));
  pacote_->setObjectName(QStringLiteral("DataPacketLeitor"));
  connect(pacote_, &serial::ComDataPacket::packet, this, &LeitorCodigoBarras::recebido);
}

LeitorCodigoBarras::~LeitorCodigoBarras() {
  // Detached first, so the splitter no longer hangs on the port while it closes.
  pacote_->setComPort(nullptr);
  if (porta_->connected()) porta_->close();
}

bool LeitorCodigoBarras::abrir(weighing::TParametrizacaoPeriferico& registro) {
  if (registro.TipoLeitor != QLatin1String("S")) return false;
  // Kept before the port opens, so that the first packet is already checked against it.
  inicio_ = registro.StringInicioLeitor;
  pacote_->resetBuffer();
  return weighing::AbrirPortaLeitor(porta_, pacote_, registro);
}

void LeitorCodigoBarras::fechar() {
  if (porta_->connected()) weighing::FecharDispositivo(porta_);
  pacote_->resetBuffer();
}

bool LeitorCodigoBarras::aberto() const { return porta_->connected(); }

void LeitorCodigoBarras::limparBuffers() {
  if (porta_->connected()) porta_->clearBuffers(true, true);
  pacote_->resetBuffer();
}

void LeitorCodigoBarras::recebido(const QString& texto) {
  QString sem = texto;
  sem.remove(QChar(0));
  // limparPacoteLeitor gives nothing for an empty packet and for garbage alike; the empty one is
  // picked out here because listeners receive it as an empty text.
  if (sem.trimmed().isEmpty()) {
    emit pacote(QString());
    return;
  }
  const auto limpo = leituras::limparPacoteLeitor(texto, inicio_);
  if (!limpo) {
    qCWarning(lcLeitor) << "reader packet dropped:" << texto.left(40).toUtf8().toHex(' ');
    emit pacoteDescartado(texto);
    return;
  }
  emit pacote(*limpo);
}

}  // namespace station
