#include "weighing/deteccao_porta.h"

#include "platform/ui/prompter.h"

namespace weighing {

QString mensagemBalancaNaoLocalizada() {
  return QStringLiteral(
      "Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na Estação de Trabalho!!");
}

QString SondarPorta(serial::ComPort& porta, const QString& nomePorta) {
  porta.close();
  porta.setPort(nomePorta);
  if (!porta.open()) return {};
  for (int i = 0; i < kTentativasSondagem; ++i) {
    const QByteArray lido = porta.readWait(kMaximoLeituraSondagem, kEsperaSondagemMs);
    if (!lido.isEmpty()) return QString::fromLatin1(lido);
    if (!porta.connected()) break;   // the port went away while probing
  }
  return {};
}

void DetectarPortaBalanca(const TParametrizacaoPeriferico& p, serial::ComPort& porta, RegistroPortaSerial& registro) {
  if (p.detectar_porta_serial != 1) return;
  if (!SondarPorta(porta, porta.port()).isEmpty()) return;
  for (int n = 1; n <= kUltimaPortaNumerada; ++n) {
    const QString nome = QStringLiteral("COM%1").arg(n);
    if (SondarPorta(porta, nome).isEmpty()) continue;
    if (nome != p.PortaComunicacao) GravarPortaDetectada(p, nome, registro);
    return;
  }
  ui::warning(mensagemBalancaNaoLocalizada());
}

void GravarPortaDetectada(const TParametrizacaoPeriferico& p, const QString& nomePorta, RegistroPortaSerial& registro) {
  if (nomePorta.trimmed().isEmpty()) return;
  registro.setarPortaSerialBalanca(p.id_parametro_balanca_item, nomePorta);
}

}  // namespace weighing
