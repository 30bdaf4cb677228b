#include "weighing/conexao_balanca.h"

#include "weighing/deteccao_porta.h"
#include "weighing/dispositivos.h"
#include "weighing/rotina_balanca.h"
#include "weighing/texto_numerico.h"

#include <algorithm>

namespace weighing {

namespace {

QString caractereOuVazio(qint32 code) { return code == 0 ? QString() : caractere(code); }

// Switches the packet handler off for a scope and always back on.
class TratadorSuspenso {
 public:
  explicit TratadorSuspenso(bool& ativo) : ativo_(ativo) { ativo_ = false; }
  ~TratadorSuspenso() { ativo_ = true; }
  TratadorSuspenso(const TratadorSuspenso&) = delete;
  TratadorSuspenso& operator=(const TratadorSuspenso&) = delete;

 private:
  bool& ativo_;
};

}  // namespace

ConexaoBalanca::ConexaoBalanca(FonteBalancas& fonte, TBalanca* objBalanca, QObject* parent)
    : QObject(parent), fonte_(fonte), objBalanca_(objBalanca), portaProjeto_(criarPortaBalanca(this)),
      comPortBalanca_(portaProjeto_), pacote_(new serial::ComDataPacket(this)), cliente_(new ClienteTcpBalanca(this)),
      reconexaoSerial_(new QTimer(this)) {
  reconexaoSerial_->setInterval(1000);
  connect(reconexaoSerial_, &QTimer::timeout, this, &ConexaoBalanca::tentarPortaDeNovo);
  connect(cliente_, &ClienteTcpBalanca::estadoMudou, this, &ConexaoBalanca::estadoMudou);
  pacote_->setIncludeStrings(true);
  pacote_->setComPort(comPortBalanca_);
  acompanharPorta(portaProjeto_);
  connect(pacote_, &serial::ComDataPacket::packet, this, [this](const QString& texto) {
    if (tratadorPacoteAtivo_) emit pacoteBalanca(texto);
  });
  connect(cliente_, &ClienteTcpBalanca::dataReceived, this, &ConexaoBalanca::dadosTcpBalanca);
}

ConexaoBalanca::~ConexaoBalanca() {
  pacote_->setComPort(nullptr);
  // The list's ports close without storing their settings.
  for (QObject* d : lista_)
    if (auto* porta = qobject_cast<serial::ComPort*>(d)) porta->close();
  for (QObject* d : lista_) delete d;
  lista_.clear();
}

void ConexaoBalanca::acompanharPorta(serial::ComPort* porta) {
  connect(porta, &serial::ComPort::portLost, this, [this, porta](const QString&) { portaPerdida(porta); });
}

void ConexaoBalanca::portaPerdida(serial::ComPort* porta) {
  if (porta != comPortBalanca_) return;
  // The scale is tried again by itself, as a network scale is; the port closed itself on the
  // error, so the warning is shown once for each loss.
  tentativasSerial_ = 0;
  reconexaoSerial_->start();
  emit estadoMudou();
  avisar(mensagemPortaIndisponivel(porta->port()));
}

void ConexaoBalanca::tentarPortaDeNovo() {
  serial::ComPort* porta = comPortBalanca_;
  if (!porta || porta->connected()) {
    pararReconexaoSerial();
    return;
  }
  ++tentativasSerial_;
  if (porta->open()) {
    porta->clearBuffers(true, true);
    pararReconexaoSerial();
    return;
  }
  emit estadoMudou();
}

void ConexaoBalanca::pararReconexaoSerial() {
  const bool estava = reconexaoSerial_->isActive();
  reconexaoSerial_->stop();
  tentativasSerial_ = 0;
  if (estava) emit estadoMudou();
}

void ConexaoBalanca::setIntervaloReconexaoSerial(int ms) { reconexaoSerial_->setInterval(std::max(1, ms)); }

bool ConexaoBalanca::reconectando() const { return reconexaoSerial_->isActive() || cliente_->reconectando(); }

int ConexaoBalanca::tentativas() const { return reconexaoSerial_->isActive() ? tentativasSerial_ : cliente_->tentativas(); }

void ConexaoBalanca::MontarListaBalancas() {
  if (listaMontada_) return;
  listaMontada_ = true;
  for (const LinhaListaBalanca& linha : fonte_.listaBalancas()) {
    const TParametrizacaoPeriferico p = fonte_.carregarParametrizacao(linha.idParametroBalancaItem);
    if (p.balancaComunicacao == QLatin1String("S")) {
      auto* porta = new serial::ComPort(this);
      acompanharPorta(porta);
      lista_.push_back(porta);
    } else if (p.balancaComunicacao == QLatin1String("I")) {
      lista_.push_back(new ClienteTcpBalanca(this));
    }
  }
}

void ConexaoBalanca::liberarDispositivos() {
  TratadorSuspenso suspenso(tratadorPacoteAtivo_);
  pararReconexaoSerial();
  pacote_->setComPort(nullptr);
  cliente_->close();
  if (comPortBalanca_ && comPortBalanca_->connected()) comPortBalanca_->close();
  for (QObject* d : lista_) {
    if (auto* porta = qobject_cast<serial::ComPort*>(d)) porta->close();
    delete d;
  }
  lista_.clear();
  listaMontada_ = false;
  comPortBalanca_ = portaProjeto_;
  pacote_->setComPort(comPortBalanca_);
}

void ConexaoBalanca::configurarPacote(const TParametrizacaoPeriferico& p) {
  pacote_->setStartString(caractereOuVazio(p.CaracterInicio));
  pacote_->setStopString(caractereOuVazio(p.CaracterFim));
}

void ConexaoBalanca::ConectarBalanca(TParametrizacaoPeriferico& p, const LinhaBalanca& selecionada) {
  pararReconexaoSerial();
  if (p.balancaComunicacao == QLatin1String("S")) {
    FecharDispositivo(cliente_);
    serial::ComPort* porta = nullptr;
    if (selecionada.indice >= 0 && selecionada.indice < static_cast<int>(lista_.size()))
      porta = qobject_cast<serial::ComPort*>(lista_[selecionada.indice]);
    if (!porta) {
      avisar(mensagemDispositivoDesconhecido());
      return;
    }
    comPortBalanca_ = porta;
    pacote_->setComPort(comPortBalanca_);
    configurarPacote(p);
    if (comPortBalanca_->connected()) comPortBalanca_->close();
    AbrirPortaBalanca(comPortBalanca_, p);
    p.id_parametro_balanca_item = selecionada.idParametroBalancaItem;
    DetectarPortaBalanca(p, *comPortBalanca_, fonte_);
  } else if (p.balancaComunicacao == QLatin1String("I") && !cliente_->active()) {
    FecharDispositivo(comPortBalanca_);
    AbrirPortaBalanca(cliente_, p);
    VerificarConexaoBalancaIP(cliente_);
  }
}

void ConexaoBalanca::cmbBalancaClick(const LinhaBalanca& selecionada) {
  TratadorSuspenso suspenso(tratadorPacoteAtivo_);
  pararReconexaoSerial();
  pacote_->setComPort(nullptr);
  parametroPeriferico_ = fonte_.carregarParametrizacao(selecionada.idParametroBalancaItem);
  if (parametroPeriferico_.TerminalSemPortaSerial != 0) return;
  if (parametroPeriferico_.TipoRotinaBalanca == QLatin1String("G") && objBalanca_)
    ConfigurarRotinaBalanca(*objBalanca_, parametroPeriferico_);
  ConectarBalanca(parametroPeriferico_, selecionada);
  emit balancaTrocada();
}

bool ConexaoBalanca::conectada() const { return (comPortBalanca_ && comPortBalanca_->connected()) || cliente_->active(); }

}  // namespace weighing
