#include "weighing/dispositivos.h"

#include "platform/config/settings.h"
#include "platform/ui/prompter.h"
#include "weighing/configuracao_serial.h"
#include "weighing/texto_numerico.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <exception>

namespace weighing {

QString mensagemPortaIndisponivel(const QString& porta) {
  return QStringLiteral("Porta de Comunicação parametrizada \"") + porta +
         QStringLiteral("\" não existe ou está indisponível.");
}

QString mensagemFalhaAberturaTcp(const QString& ip, quint16 porta, const QString& erro) {
  return QStringLiteral("Não foi possível abrir a porta de comunicação \"") + ip + QStringLiteral(":") +
         QString::number(porta) + QStringLiteral("\r\n") + erro;
}

QString mensagemDispositivoDesconhecido() {
  return QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
}

void avisar(const QString& texto) {
  ui::prompter().messageBox(kTituloAdvertencia, texto, ui::MessageType::Warning, {ui::Button::Ok});
}

QString PastaTemporaria() {
  QString pasta = config::tempFolder() + QStringLiteral("BRIVANTA/");
  if (!QDir().mkpath(pasta)) {
    pasta = QDir::tempPath() + QStringLiteral("/ZENTA/");
    QDir().mkpath(pasta);
  }
  return pasta;
}

serial::ComPort* criarPortaBalanca(QObject* parent) { return new serial::ComPort(parent); }

serial::ComPort* criarPortaLeitor(QObject* parent) {
  auto* porta = new serial::ComPort(parent);
  porta->setPort(QStringLiteral("COM2"));
  return porta;
}

bool PortaSerialExiste(const QString& porta) { return serial::ComPort::isFree(porta); }

namespace {

bool abrirBalancaSerial(serial::ComPort& porta, const TParametrizacaoPeriferico& p, const QString& pasta) {
  if (p.Parametrizado) {
    porta.setPort(p.PortaComunicacao);
    aplicarConfiguracaoBalanca(porta, p);
  } else {
    porta.loadSettings(pasta + kNomeArquivoPorta);
  }
  if (p.PortaComunicacao.isEmpty()) return false;
  if (!PortaSerialExiste(p.PortaComunicacao)) {
    avisar(mensagemPortaIndisponivel(p.PortaComunicacao));
    return false;
  }
  if (!porta.open()) return false;   // a failure while opening stays silent
  porta.clearBuffers(true, true);
  return true;
}

void abrirBalancaTcp(ClienteTcpBalanca& cliente, const TParametrizacaoPeriferico& p) {
  cliente.close();
  QThread::msleep(250);
  cliente.setHost(p.balancaIP);
  cliente.setPort(static_cast<quint16>(p.balancaIpPorta));
  try {
    cliente.open();
  } catch (const std::exception& e) {
    avisar(mensagemFalhaAberturaTcp(p.balancaIP, static_cast<quint16>(p.balancaIpPorta), QString::fromUtf8(e.what())));
  }
}

}  // namespace

bool AbrirPortaBalanca(QObject* dispositivo, const TParametrizacaoPeriferico& p) {
  const QString pasta = PastaTemporaria();
  FecharDispositivo(dispositivo);
  if (auto* porta = qobject_cast<serial::ComPort*>(dispositivo)) return abrirBalancaSerial(*porta, p, pasta);
  if (auto* cliente = qobject_cast<ClienteTcpBalanca*>(dispositivo)) {
    abrirBalancaTcp(*cliente, p);
    return false;
  }
  avisar(mensagemDispositivoDesconhecido());
  return false;
}

bool AbrirPortaLeitor(serial::ComPort* porta, serial::ComDataPacket* pacote, TParametrizacaoPeriferico& p) {
  const QString pasta = PastaTemporaria();
  if (!porta) {
    avisar(mensagemDispositivoDesconhecido());
    return false;
  }
  FecharDispositivo(porta);
  if (!p.Parametrizado) {
    porta->loadSettings(pasta + kNomeArquivoPorta);
    p.PortaComunicacaoLeitor = porta->port();
  }
  if (!PortaSerialExiste(p.PortaComunicacaoLeitor)) {
    avisar(mensagemPortaIndisponivel(p.PortaComunicacaoLeitor));
    return false;
  }
  if (p.Parametrizado) {
    porta->setPort(p.PortaComunicacaoLeitor);
    aplicarConfiguracaoLeitor(*porta, p);
  }
  if (pacote) {
    pacote->setComPort(porta);
    pacote->setStartString(p.StringInicioLeitor);
    pacote->setStopString(p.StringFimLeitor);
  }
  if (!porta->open()) return false;
  porta->clearBuffers(true, true);
  return true;
}

TParametrizacaoPeriferico registroLeitorFormulario(const TParametrizacaoPeriferico& registro) {
  TParametrizacaoPeriferico r = registro;
  r.Parametrizado = true;
  r.BitsSegundosLeitor = 9600;
  r.BitsDadosLeitor = 8;
  r.ParidadeLeitor = TParidadePeriferico::ppNenhum;
  r.BitsParadaLeitor = 1;
  r.ControleFluxoLeitor = TControleFluxo::cfHardware;
  r.StringFimLeitor = QStringLiteral("\r\n");
  return r;
}

void FecharDispositivo(QObject* dispositivo) {
  if (auto* porta = qobject_cast<serial::ComPort*>(dispositivo)) {
    if (!porta->connected()) return;
    GravarConfiguracaoPorta(porta, QString(), kNomeArquivoPorta);
    porta->clearBuffers(true, true);
    porta->close();
  } else if (auto* cliente = qobject_cast<ClienteTcpBalanca*>(dispositivo)) {
    if (cliente->aberto()) cliente->close();
  }
}

void GravarConfiguracaoPorta(QObject* porta, const QString& pasta, const QString& nomeArquivo) {
  auto* serialPort = qobject_cast<serial::ComPort*>(porta);
  if (!serialPort) return;
  QString destino = pasta.trimmed().isEmpty() ? PastaTemporaria() : pasta.trimmed();
  if (!destino.endsWith('/') && !destino.endsWith('\\')) destino += '/';
  try {
    serialPort->storeSettings(destino + nomeArquivo);
  } catch (const std::exception&) {
    // The settings file is a convenience; a port closes even when it cannot be written.
  }
}

bool VerificarConexaoBalancaIP(ClienteTcpBalanca* cliente) {
  if (!cliente) return false;
  for (int i = 0; i < 2; ++i) {
    QThread::msleep(300);
    QCoreApplication::processEvents();
  }
  if (cliente->active()) return true;
  avisar(mensagemPortaIndisponivel(cliente->host() + QStringLiteral(":") + QString::number(cliente->port())));
  return false;
}

}  // namespace weighing
