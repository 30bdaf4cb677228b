#include "weighing/deteccao_porta.h"

#include "fake_fonte.h"
#include "port_map.h"
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

using namespace weighing;
using test_support::PtyPair;
using test_support::ScriptedPrompter;
using weighing_test::FakeFonte;
using weighing_test::PortMap;
using weighing_test::Streamer;

namespace {

TParametrizacaoPeriferico detectando(const QString& porta, qint64 item = 41) {
  TParametrizacaoPeriferico p;
  p.Parametrizado = true;
  p.PortaComunicacao = porta;
  p.detectar_porta_serial = 1;
  p.id_parametro_balanca_item = item;
  return p;
}

class Detection : public ::testing::Test {
 protected:
  PortMap map_;
  ScriptedPrompter prompter_;
  FakeFonte registro_;
  serial::ComPort porta_;
};

}  // namespace

TEST_F(Detection, ProbeReturnsWhatThePortSends) {
  PtyPair pty;
  map_.set(3, pty.slavePath());
  Streamer scale(pty, "\x02 1.000E\x03");
  const QString lido = SondarPorta(porta_, "COM3");
  EXPECT_TRUE(lido.contains("1.000E"));
  EXPECT_TRUE(porta_.connected());
  EXPECT_EQ(porta_.port(), "COM3");
}

TEST_F(Detection, ProbeOfASilentOrMissingPortIsEmpty) {
  PtyPair pty;
  map_.set(3, pty.slavePath());
  EXPECT_EQ(SondarPorta(porta_, "COM3"), "");
  EXPECT_TRUE(porta_.connected());   // left open on the probed name
  EXPECT_EQ(SondarPorta(porta_, "COM4"), "");
  EXPECT_FALSE(porta_.connected());
}

TEST_F(Detection, OnlyWhenTheRecordAsksForIt) {
  TParametrizacaoPeriferico p = detectando("COM3");
  p.detectar_porta_serial = 0;
  porta_.setPort("COM3");
  DetectarPortaBalanca(p, porta_, registro_);
  EXPECT_FALSE(porta_.connected());
  EXPECT_TRUE(registro_.portasGravadas.empty());
}

TEST_F(Detection, ScaleOnTheCurrentNameStoresNothing) {
  PtyPair pty;
  map_.set(3, pty.slavePath());
  Streamer scale(pty, "\x02 1.000E\x03");
  porta_.setPort("COM3");
  DetectarPortaBalanca(detectando("COM9"), porta_, registro_);
  EXPECT_TRUE(registro_.portasGravadas.empty());
  EXPECT_EQ(porta_.port(), "COM3");
  EXPECT_TRUE(porta_.connected());
}

TEST_F(Detection, ScaleOnAnotherNumberedPortIsStoredForTheItem) {
  PtyPair silencioso, balanca;
  map_.set(3, silencioso.slavePath());
  map_.set(5, balanca.slavePath());
  Streamer scale(balanca, "\x02 1.000E\x03");
  porta_.setPort("COM3");
  DetectarPortaBalanca(detectando("COM3", 77), porta_, registro_);
  ASSERT_EQ(registro_.portasGravadas.size(), 1u);
  EXPECT_EQ(registro_.portasGravadas[0].first, std::optional<qint64>(77));
  EXPECT_EQ(registro_.portasGravadas[0].second, "COM5");
  EXPECT_EQ(porta_.port(), "COM5");
  EXPECT_TRUE(porta_.connected());
}

TEST_F(Detection, ScaleOnTheConfiguredNumberedPortStoresNothing) {
  PtyPair balanca;
  map_.set(5, balanca.slavePath());
  Streamer scale(balanca, "\x02 1.000E\x03");
  porta_.setPort("/nonexistent/current");
  DetectarPortaBalanca(detectando("COM5"), porta_, registro_);
  EXPECT_TRUE(registro_.portasGravadas.empty());
  EXPECT_EQ(porta_.port(), "COM5");
}

TEST_F(Detection, NothingConnectedWarnsAndEndsOnCom20) {
  porta_.setPort("COM3");
  prompter_.expectMessage("Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na Estação de "
                          "Trabalho!!")
      .withType(ui::MessageType::Warning)
      .withButtons({ui::Button::Ok});
  DetectarPortaBalanca(detectando("COM3"), porta_, registro_);
  EXPECT_TRUE(registro_.portasGravadas.empty());
  EXPECT_EQ(porta_.port(), "COM20");
  EXPECT_FALSE(porta_.connected());
}

TEST_F(Detection, SilentCom20IsLeftOpen) {
  PtyPair vinte;
  map_.set(20, vinte.slavePath());
  porta_.setPort("COM3");
  prompter_.expectMessage("Atenção! Balança não localizada!", ui::Button::Ok, test_support::Match::Contains);
  DetectarPortaBalanca(detectando("COM3"), porta_, registro_);
  EXPECT_EQ(porta_.port(), "COM20");
  EXPECT_TRUE(porta_.connected());
}

TEST_F(Detection, StoringNeedsAName) {
  GravarPortaDetectada(detectando("COM3"), "  ", registro_);
  EXPECT_TRUE(registro_.portasGravadas.empty());
  TParametrizacaoPeriferico semItem = detectando("COM3");
  semItem.id_parametro_balanca_item.reset();
  GravarPortaDetectada(semItem, "COM4", registro_);
  ASSERT_EQ(registro_.portasGravadas.size(), 1u);
  EXPECT_FALSE(registro_.portasGravadas[0].first.has_value());
}

TEST(DetectionBlock, CallsTheStoredUnitWithNamedParameters) {
  EXPECT_TRUE(kBlocoSetarPortaSerial.contains("zenta_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca"));
  EXPECT_TRUE(kBlocoSetarPortaSerial.contains(":p_id_parametro_balanca_item"));
  EXPECT_TRUE(kBlocoSetarPortaSerial.contains(":p_porta"));
}
