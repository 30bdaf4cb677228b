// The station and the windows shown over it on a real X server, placed as the X server reports
// them (the window manager's frame included, when there is one): every window inside the screen,
// the station and the stop screen filling it, the other windows centred on the station. Run by
// tools/x-check.sh under Xvfb, with and without a window manager; skipped elsewhere. With
// SAIDA_X_CAPTURAS set to a folder, the whole screen is written there (xwd) with each window.
#include "estacao_fixture.h"
#include "host/standard_message.h"
#include "host/verifica_senha.h"
#include "host/widget_prompter.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "station/estorno/estorno_etiqueta.h"
#include "station/leituras/conferencia_etiquetas.h"
#include "station/leituras/leitura_pre_etiqueta.h"
#include "station/lotes/altera_lote.h"
#include "station/paradas/controle_parada_producao.h"
#include "station/pendentes/etiquetas_pendentes.h"
#include "station/quantidade/etiquetas_quantidade.h"
#include "station/quantidade/formularios_quantidade.h"
#include "station/widgets_estacao.h"
#include "support/modal_script.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <functional>

using namespace station_test;

namespace {

bool sobServidorX() {
  return qEnvironmentVariableIsSet("SAIDA_X_CHECK") && QGuiApplication::platformName() == QLatin1String("xcb");
}

QString xwininfo(const QStringList& argumentos) {
  QProcess p;
  p.start(QStringLiteral("xwininfo"), argumentos);
  if (!p.waitForFinished(5000)) return {};
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

qint64 campo(const QString& saida, const QString& nome) {
  const QRegularExpression re(QRegularExpression::escape(nome) + QStringLiteral(":\\s*(-?\\d+)"));
  const QRegularExpressionMatch m = re.match(saida);
  return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

quint64 janelaDe(const QString& saida, const QString& nome) {
  const QRegularExpression re(QRegularExpression::escape(nome) + QStringLiteral(":\\s*0x([0-9a-fA-F]+)"));
  const QRegularExpressionMatch m = re.match(saida);
  return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
}

struct JanelaX {
  QRect moldura;   // the outermost window that holds it: the frame of a window manager, or itself
  bool visivel = false;
  bool operator==(const JanelaX& o) const { return moldura == o.moldura && visivel == o.visivel; }
};

// The window as the X server has it.
JanelaX noServidor(WId id) {
  quint64 w = id;
  for (int i = 0; i < 8; ++i) {
    const QString arvore = xwininfo({QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(w)});
    const quint64 raiz = janelaDe(arvore, QStringLiteral("Root window id"));
    const quint64 pai = janelaDe(arvore, QStringLiteral("Parent window id"));
    if (pai == 0 || pai == raiz) break;
    w = pai;
  }
  const QString info = xwininfo({QStringLiteral("-id"), QString::number(w)});
  JanelaX j;
  const int borda = static_cast<int>(std::max<qint64>(0, campo(info, QStringLiteral("Border width"))));
  j.moldura = QRect(static_cast<int>(campo(info, QStringLiteral("Absolute upper-left X"))) - borda,
                    static_cast<int>(campo(info, QStringLiteral("Absolute upper-left Y"))) - borda,
                    static_cast<int>(campo(info, QStringLiteral("Width"))) + 2 * borda,
                    static_cast<int>(campo(info, QStringLiteral("Height"))) + 2 * borda);
  j.visivel = info.contains(QStringLiteral("IsViewable"));
  return j;
}

QRect telaDoServidor() {
  const QString info = xwininfo({QStringLiteral("-root")});
  return QRect(0, 0, static_cast<int>(campo(info, QStringLiteral("Width"))),
               static_cast<int>(campo(info, QStringLiteral("Height"))));
}

// The window once the server (and a window manager) stopped moving it.
JanelaX assentada(QWidget* w) {
  JanelaX antes;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 8000) {
    QTest::qWait(150);
    const JanelaX agora = noServidor(w->winId());
    if (agora.visivel && agora == antes) return agora;
    antes = agora;
  }
  return antes;
}

enum class Lugar { TelaCheia, SobreAEstacao };

class JanelasNoServidorX : public EstacaoFixture {
 protected:
  void SetUp() override {
    if (!sobServidorX()) GTEST_SKIP() << "runs under tools/x-check.sh";
    tela_x = telaDoServidor();
    ASSERT_FALSE(tela_x.isEmpty());
  }

  void capturar(const QString& nome) {
    const QString pasta = qEnvironmentVariable("SAIDA_X_CAPTURAS");
    if (pasta.isEmpty()) return;
    QDir().mkpath(pasta);
    QTest::qWait(300);   // the last paint reaches the server
    QProcess::execute(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-out"),
                                               QStringLiteral("%1/%2.xwd").arg(pasta, nome)});
  }

  void verificar(QWidget* w, Lugar lugar) {
    const std::string nome = w->objectName().toStdString();
    SCOPED_TRACE(nome);
    const JanelaX j = assentada(w);
    ASSERT_TRUE(j.visivel) << "not shown";
    EXPECT_TRUE(tela_x.contains(j.moldura)) << "reaches outside the screen: " << j.moldura.x() << "," << j.moldura.y()
                                            << " " << j.moldura.width() << "x" << j.moldura.height();
    if (lugar == Lugar::TelaCheia) {
      EXPECT_EQ(j.moldura, tela_x) << "does not fill the screen: " << j.moldura.width() << "x" << j.moldura.height();
    } else {
      const QPoint centro = j.moldura.center();
      const QPoint centroEstacao = estacao_x.center();
      // A window manager's title bar moves the frame's centre a little.
      EXPECT_LE((centro - centroEstacao).manhattanLength(), 40)
          << "not centred on the station: centre " << centro.x() << "," << centro.y();
      EXPECT_TRUE(w->isActiveWindow() || QApplication::activeModalWidget() == w || !QApplication::activeWindow())
          << "not the active window over the station";
    }
    capturar(QString::fromStdString(nome));
  }

  // The station maximised on the screen, as a session opens it.
  void abrirEstacao() {
    abrir(101);
    tela->activateWindow();
    verificar(tela.get(), Lugar::TelaCheia);
    estacao_x = noServidor(tela->winId()).moldura;
  }

  // A window the station opens, shown over it and closed again.
  void janela(QWidget* w, Lugar lugar = Lugar::SobreAEstacao) {
    w->show();
    w->activateWindow();
    verificar(w, lugar);
    w->hide();
    QTest::qWait(50);
  }

  QRect tela_x;
  QRect estacao_x;
};

TEST_F(JanelasNoServidorX, EstacaoEJanelasDentroDaTela) {
  abrirEstacao();
  station::TF_ImpressaoEtiquetas& t = *tela;
  {
    station::TF_ControleParadaProducao parada(&t);
    janela(&parada, Lugar::TelaCheia);
  }
  {
    station::TF_EtiquetasPendentes pendentes(&t);
    janela(&pendentes);
  }
  {
    host::TF_VerificaSenha senha(&t);
    janela(&senha);
  }
  for (bool estorno : {true, false}) {
    std::unique_ptr<station::TF_ImpressaoEtiquetasDetalhe> detalhe = t.estorno().criarDetalhe(estorno);
    detalhe->setObjectName(detalhe->objectName() + (estorno ? QStringLiteral("_estorno") : QStringLiteral("_segunda_via")));
    janela(detalhe.get());
  }
  {
    station::TF_ImpressaoEtiquetaQuantidade quantidade(t.quantidade(), &t);
    janela(&quantidade);
  }
  {
    station::TF_ImpressaoEtiquetaSaldoProducao saldo(t.quantidade(), &t);
    janela(&saldo);
  }
  {
    station::TF_LeituraPreEtiqueta preEtiqueta(t, false, &t);
    janela(&preEtiqueta);
  }
  {
    station::TF_ImpressaoEtiquetaConferencia conferencia(t, 11, &t);
    janela(&conferencia);
  }
  {
    station::TF_ImpressaoEtiquetasAlteraLote lote(t, &t);
    janela(&lote);
  }
  {
    station::TF_ImpressaoEtiquetasTara tara(&t);
    janela(&tara);
  }
}

// The messages go through the station's own prompter, modal, as the workflows show them.
TEST_F(JanelasNoServidorX, MensagensSobreAEstacao) {
  abrirEstacao();
  ui::Prompter* roteiro = ui::installPrompter(&host::widgetPrompter());
  struct Caso {
    const char* nome;
    std::function<void()> mostrar;
  };
  const std::vector<Caso> casos{
      {"mensagem", [] { ui::warning(QStringLiteral("Etiqueta \"000000001007\" não localizada !")); }},
      {"mensagem_padrao", [] { host::MensagemPadrao(QStringLiteral("É necessário confirmar os Lotes <F3> "), 18, false); }},
      {"mensagem_estacao", [] {
         ui::StationMessage m;
         m.panel = QStringLiteral("Estorno de Etiqueta realizado com sucesso!");
         ui::prompter().stationMessage(m);
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testing_support::ModalScript modais;
    modais.then([&](QWidget* w) {
      w->setObjectName(QString::fromLatin1(c.nome));
      verificar(w, Lugar::SobreAEstacao);
      testing_support::dismiss(w);
    });
    c.mostrar();
    EXPECT_TRUE(modais.waitFinished(15000));
  }
  ui::installPrompter(roteiro);
}

}  // namespace
