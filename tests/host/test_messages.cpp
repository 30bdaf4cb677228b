// The standard message, the station message box and the prompter that shows them.
#include "host/standard_message.h"
#include "host/station_message.h"
#include "host/widget_prompter.h"
#include "message_fixture.h"
#include "modal_script.h"
#include "qt_gtest.h"

#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::ModalScript;
using testing_support::RecordingPrompter;
using testing_support::SettingOverride;
using testing_support::SoundLog;
using Outcome = ui::SoundPlayer::Outcome;

namespace {

// A short, valid 8 kHz mono WAV file.
QString writeWav(const QString& path) {
  QByteArray data(800, '\x80');
  QByteArray wav;
  auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xff)); };
  auto u16 = [&](quint16 v) { wav.append(char(v & 0xff)); wav.append(char(v >> 8)); };
  wav.append("RIFF");
  u32(36 + data.size());
  wav.append("WAVEfmt ");
  u32(16); u16(1); u16(1); u32(8000); u32(8000); u16(1); u16(8);
  wav.append("data");
  u32(data.size());
  wav.append(data);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(wav);
  return path;
}

// ---- MensagemPadrao

TEST(StandardMessage, GoesThroughThePrompter) {
  RecordingPrompter prompter;
  host::MensagemPadrao("  Produto sem ordem de produção  ", 24, true);
  ASSERT_EQ(prompter.standard.size(), 1u);
  EXPECT_EQ(prompter.standard[0].text, "  Produto sem ordem de produção  ");
  EXPECT_EQ(prompter.standard[0].size, 24);
  EXPECT_TRUE(prompter.standard[0].sound);
}

TEST(StandardMessage, ShowsTheTrimmedTextInItsSizeWithTheOkButtonOnly) {
  SettingOverride noFile("SAIDA_SOUNDS_ERROR", "");
  SoundLog sounds;
  ModalScript script;
  script.then<host::TF_MensagemPadrao>([](host::TF_MensagemPadrao* f) {
    EXPECT_EQ(f->windowTitle(), "Mensagem");
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f->lblMsg->text(), "Caixa fora do peso");
    EXPECT_EQ(f->lblMsg->font().pointSize(), 27);
    EXPECT_TRUE(f->lblMsg->wordWrap());
    EXPECT_TRUE(f->btnOk->isVisible());
    EXPECT_FALSE(f->btnSim->isVisible());
    EXPECT_FALSE(f->btnNao->isVisible());
    EXPECT_EQ(f->btnOk->text(), "Ok");
    EXPECT_TRUE(f->btnOk->isDefault());
    f->btnOk->click();
  });
  host::TF_MensagemPadrao::exibe("\n  Caixa fora do peso \t", 27, false);
  EXPECT_EQ(script.shown(), 1);
  EXPECT_TRUE(sounds.played.empty()) << "no sound was asked for";
}

TEST(StandardMessage, TheErrorSoundPlaysTheConfiguredFileElseBeeps) {
  QTemporaryDir dir;
  const QString wav = writeWav(dir.filePath("erro.wav"));
  QFile garbage(dir.filePath("quebrado.wav"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a wave file");
  garbage.close();
  struct Case {
    const char* name;
    QString setting;
    Outcome expected;
  };
  const std::vector<Case> cases{
      {"no setting", "", Outcome::Beep},
      {"missing file", dir.filePath("nao-existe.wav"), Outcome::Beep},
      {"file", wav, Outcome::File},
      {"undecodable file: the player's error is ignored", garbage.fileName(), Outcome::File},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingOverride setting("SAIDA_SOUNDS_ERROR", c.setting);
    SoundLog sounds;
    ModalScript script;
    script.then<host::TF_MensagemPadrao>([](host::TF_MensagemPadrao* f) { f->btnOk->click(); });
    host::TF_MensagemPadrao::exibe("Leitura inválida", 20, true);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].outcome, c.expected);
  }
}

TEST(StandardMessage, TheFormOwnButtonsGiveTheirResults) {
  const std::vector<std::pair<const char*, int>> buttons{{"btnOk", 1}, {"btnSim", 6}, {"btnNao", 7}};
  for (const auto& [name, result] : buttons) {
    SCOPED_TRACE(name);
    host::TF_MensagemPadrao form;
    form.lblMsg->setText("?");
    ModalScript script;
    script.then<host::TF_MensagemPadrao>([name = name](host::TF_MensagemPadrao* f) {
      auto* b = f->findChild<QPushButton*>(name);
      ASSERT_NE(b, nullptr);
      b->click();
    });
    EXPECT_EQ(form.exec(), result);
  }
}

// ---- station message box

TEST(StationMessage, IsABorderlessBoxOfFixedSizeWithTheCallersTextsAndButtons) {
  SoundLog sounds;
  host::TF_ImpressaoEtiquetasMensagem box;
  ui::StationMessage m;
  m.label = "Confirma o estorno da etiqueta?";
  m.panel = "CAIXA 000123";
  m.sim = true;
  m.ok = false;
  m.nao = true;
  ModalScript script;
  script.then<host::TF_ImpressaoEtiquetasMensagem>([&](host::TF_ImpressaoEtiquetasMensagem* f) {
    EXPECT_EQ(f->size(), QSize(896, 130));
    EXPECT_TRUE(f->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(f->Label1->text(), m.label);
    EXPECT_TRUE(f->Label1->wordWrap());
    EXPECT_EQ(f->Panel1->text(), m.panel);
    EXPECT_EQ(f->Panel1->font().family(), "Times New Roman");
    EXPECT_TRUE(f->Panel1->font().bold());
    EXPECT_EQ(f->Panel1->font().pointSize(), 21);
    EXPECT_EQ(f->Panel1->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_TRUE(f->B_Sim->isVisible());
    EXPECT_FALSE(f->B_OK->isVisible());
    EXPECT_TRUE(f->B_Nao->isVisible());
    EXPECT_EQ(f->B_Sim->text(), "&Sim");
    EXPECT_EQ(f->B_Nao->text(), "&Não");
    f->B_Sim->click();
  });
  EXPECT_EQ(box.mostra(m), 6);
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_EQ(sounds.played.size(), 1u) << "the box sounds when it shows";
}

TEST(StationMessage, LongTextsStayInsideTheBox) {
  // A 200-character product code without a space in the panel, and a long label.
  const QString codigo = QString(200, QLatin1Char('9'));
  struct Caso {
    const char* nome;
    QString label, panel;
  };
  const Caso casos[] = {
      {"long code", QString(), QStringLiteral("Não existe Ordem de Produção ativa para o Produto ") + codigo + QLatin1Char('!')},
      {"long label and code", QStringLiteral("Produto ") + codigo + QStringLiteral(" sem embalagem"),
       QStringLiteral("Este produto não possui embalagem! Favor rever o cadastro!")},
      {"very long panel", QString(), (QStringLiteral("Produto ") + codigo + QLatin1Char(' ')).repeated(6)},
  };
  SoundLog sounds;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    host::TF_ImpressaoEtiquetasMensagem box;
    ui::StationMessage m;
    m.label = c.label;
    m.panel = c.panel;
    {
      ModalScript script;
      script.then<host::TF_ImpressaoEtiquetasMensagem>([&](host::TF_ImpressaoEtiquetasMensagem* f) {
        EXPECT_LE(f->height(), f->screen()->availableGeometry().height()) << "the box fits the screen";
        EXPECT_EQ(f->width(), 896);
        for (QLabel* l : {f->Label1, f->Panel1}) {
          if (l->text().isEmpty()) continue;
          const QRect area = l->contentsRect();
          const QRect texto = QFontMetrics(l->font()).boundingRect(area, Qt::TextWordWrap | Qt::AlignCenter, l->text());
          EXPECT_LE(texto.width(), area.width()) << l->objectName().toStdString();
          EXPECT_LE(l->heightForWidth(l->width()), l->height()) << l->objectName().toStdString();
          QString visivel = l->text();
          visivel.remove(QChar(0x200B));
          EXPECT_EQ(visivel, l == f->Label1 ? c.label : c.panel) << "the text itself is unchanged";
        }
        f->B_OK->click();
      });
      EXPECT_EQ(box.mostra(m), 1);
    }
    // A short text afterwards gets the box of its design again.
    ModalScript curto;
    curto.then<host::TF_ImpressaoEtiquetasMensagem>([](host::TF_ImpressaoEtiquetasMensagem* f) {
      EXPECT_EQ(f->size(), QSize(896, 130));
      EXPECT_EQ(f->Panel1->font().pointSize(), 21);
      f->B_OK->click();
    });
    ui::StationMessage normal;
    normal.panel = QStringLiteral("CAIXA 000123");
    box.mostra(normal);
  }
}

TEST(StationMessage, ButtonsAndEscGiveResultadoAndTheModalResult) {
  struct Case {
    const char* name;
    bool sim, ok, nao;
    std::function<void(host::TF_ImpressaoEtiquetasMensagem*)> press;
    int resultado;
    int modal;
  };
  const std::vector<Case> cases{
      {"Sim", true, false, true, [](auto* f) { f->B_Sim->click(); }, 6, QDialog::Accepted},
      {"Não", true, false, true, [](auto* f) { f->B_Nao->click(); }, 7, QDialog::Rejected},
      {"OK", false, true, false, [](auto* f) { f->B_OK->click(); }, 1, QDialog::Accepted},
      {"Esc presses Não", true, false, true, [](auto* f) { QTest::keyClick(f, Qt::Key_Escape); }, 7, QDialog::Rejected},
      {"Esc without Não does nothing",
       false, true, false,
       [](auto* f) {
         QTest::keyClick(f, Qt::Key_Escape);
         EXPECT_TRUE(f->isVisible());
         f->B_OK->click();
       },
       1, QDialog::Accepted},
  };
  host::TF_ImpressaoEtiquetasMensagem box;   // one instance, shown again and again
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModalScript script;
    script.then<host::TF_ImpressaoEtiquetasMensagem>(c.press);
    ui::StationMessage m;
    m.panel = c.name;
    m.sim = c.sim;
    m.ok = c.ok;
    m.nao = c.nao;
    EXPECT_EQ(box.mostra(m), c.resultado);
    EXPECT_EQ(box.resultado, c.resultado);
    EXPECT_EQ(box.result(), c.modal);
    EXPECT_EQ(box.modalResult(), c.modal == QDialog::Accepted ? ui::Button::Ok : ui::Button::Cancel);
  }
}

TEST(StationMessage, PanelColourAndSizeApplyToOneShowingAndTheSoundPlaysEachTime) {
  QTemporaryDir dir;
  SettingOverride sound("SAIDA_SOUNDS_STATION_MESSAGE", writeWav(dir.filePath("estacao.wav")));
  SoundLog sounds;
  host::TF_ImpressaoEtiquetasMensagem box;
  ui::StationMessage colourful;
  colourful.panel = "PALLET FECHADO";
  colourful.panelColor = QColor(Qt::darkGreen);
  colourful.panelFontSize = 30;
  ModalScript script;
  script
      .then<host::TF_ImpressaoEtiquetasMensagem>([](auto* f) {
        EXPECT_EQ(f->Panel1->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
        EXPECT_EQ(f->Panel1->font().pointSize(), 30);
        f->B_OK->click();
      })
      .then<host::TF_ImpressaoEtiquetasMensagem>([](auto* f) {
        EXPECT_EQ(f->Panel1->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        EXPECT_EQ(f->Panel1->font().pointSize(), 21);
        f->B_OK->click();
      });
  box.mostra(colourful);
  box.mostra(ui::StationMessage{"", "NOVA CAIXA"});
  ASSERT_EQ(sounds.played.size(), 2u);
  EXPECT_EQ(sounds.played[0].outcome, Outcome::File);
  EXPECT_EQ(sounds.played[1].outcome, Outcome::File);
}

TEST(StationMessage, OneSharedInstance) {
  auto* a = host::F_ImpressaoEtiquetasMensagem();
  EXPECT_EQ(host::F_ImpressaoEtiquetasMensagem(), a);
  host::freeStationMessage();
  auto* b = host::F_ImpressaoEtiquetasMensagem();
  ASSERT_NE(b, nullptr);
  host::freeStationMessage();
}

// ---- the prompter of the application

TEST(WidgetPrompter, ShowsTheRealForms) {
  host::WidgetPrompter prompter;
  ModalScript script;
  script
      .then<host::TF_MensagemPadrao>([](host::TF_MensagemPadrao* f) {
        EXPECT_EQ(f->lblMsg->text(), "Balança desconectada");
        EXPECT_EQ(f->lblMsg->font().pointSize(), 18);
        f->btnOk->click();
      })
      .then<host::TF_ImpressaoEtiquetasMensagem>([](host::TF_ImpressaoEtiquetasMensagem* f) {
        EXPECT_EQ(f, host::F_ImpressaoEtiquetasMensagem());
        EXPECT_EQ(f->Label1->text(), "Deseja fechar o pallet?");
        f->B_Nao->click();
      });
  prompter.standardMessage(" Balança desconectada ", 18, false);
  ui::StationMessage m;
  m.label = "Deseja fechar o pallet?";
  m.sim = true;
  m.ok = false;
  m.nao = true;
  EXPECT_EQ(prompter.stationMessage(m), 7);
  host::freeStationMessage();
}

TEST(WidgetPrompter, MessageDialogHasPortugueseCaptionsAndButtons) {
  host::WidgetPrompter prompter;
  ModalScript script;
  script
      .then<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Confirmação");
        EXPECT_EQ(box->text(), "Confirma o estorno?");
        QStringList texts;
        for (auto* b : box->buttons()) texts << b->text();
        texts.sort();
        EXPECT_EQ(texts, (QStringList{"&Não", "&Sim"}));
        auto* no = box->findChild<QAbstractButton*>("btnNo");
        ASSERT_NE(no, nullptr);
        no->click();
      })
      .then<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Aviso");
        QTest::keyClick(box, Qt::Key_Escape);
      })
      .then<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Erro");
        auto* ok = box->findChild<QAbstractButton*>("btnOK");
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), "OK");
        ok->click();
      });
  EXPECT_EQ(prompter.message("Confirma o estorno?", ui::MessageType::Confirmation, {ui::Button::Yes, ui::Button::No}),
            ui::Button::No);
  EXPECT_EQ(prompter.message("Aviso", ui::MessageType::Warning, {ui::Button::Ok, ui::Button::Cancel}),
            ui::Button::Cancel);
  EXPECT_EQ(prompter.message("Falhou", ui::MessageType::Error, {ui::Button::Ok}), ui::Button::Ok);
}

TEST(WidgetPrompter, AsksForTextAndTellsACancel) {
  host::WidgetPrompter prompter;
  ModalScript script;
  script
      .then<QInputDialog>([](QInputDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Senha");
        EXPECT_EQ(d->textEchoMode(), QLineEdit::Password);
        d->setTextValue("segredo");
        d->accept();
      })
      .then<QInputDialog>([](QInputDialog* d) { d->reject(); });
  EXPECT_EQ(prompter.askText({"Senha", "Informe a senha", "", true}), std::optional<QString>("segredo"));
  EXPECT_EQ(prompter.askText({"Motivo", "Informe o motivo", "x", false}), std::nullopt);
}

TEST(WidgetPrompter, EscapeAnswersCancelThenNoThenOk) {
  using B = ui::Button;
  EXPECT_EQ(host::WidgetPrompter::escapeButton({B::Yes, B::No, B::Cancel}), B::Cancel);
  EXPECT_EQ(host::WidgetPrompter::escapeButton({B::Yes, B::No}), B::No);
  EXPECT_EQ(host::WidgetPrompter::escapeButton({B::Ok}), B::Ok);
  EXPECT_EQ(host::WidgetPrompter::escapeButton({B::Retry, B::Ignore}), B::Ignore);
}

}  // namespace
