// The scripted prompter is strict: these tests pin down that a surprise prompt fails the test.
#include "platform/ui/prompts_open.h"
#include "support/scripted_prompter.h"

#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using test_support::Match;
using test_support::ScriptedPrompter;

namespace {

// The failure messages `f` reports, intercepted.
std::vector<std::string> failuresOf(const std::function<void()>& f) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    f();
  }
  std::vector<std::string> out;
  for (int i = 0; i < results.size(); ++i) out.push_back(results.GetTestPartResult(i).message());
  return out;
}

}  // namespace

TEST(ScriptedPrompter, AnswersExpectedPromptsInOrderAndRecordsThem) {
  ScriptedPrompter p;
  p.expectMessage("Confirma?", ui::Button::Yes).withType(ui::MessageType::Confirmation);
  p.expectMessage("Porta", ui::Button::Ok, Match::Contains).withCaption(".:: Advertência ::.");
  p.expectStationMessage("Etiqueta", 6, Match::Contains);
  p.expectTextRequest("Senha", QString("1234"));
  p.expectStandardMessage("Operação não permitida!");
  EXPECT_TRUE(ui::confirm("Confirma?"));
  EXPECT_EQ(ui::prompter().messageBox(".:: Advertência ::.", "Porta COM1", ui::MessageType::Warning, {ui::Button::Ok}),
            ui::Button::Ok);
  EXPECT_EQ(ui::prompter().stationMessage({"", "Etiqueta estornada", true, false, true, std::nullopt, std::nullopt}), 6);
  EXPECT_EQ(ui::prompter().askText({"Login", "Senha", "", true}), QString("1234"));
  ui::prompter().standardMessage("Operação não permitida!", 15, false);
  EXPECT_TRUE(p.allShown());
  ASSERT_EQ(p.shown().size(), 5u);
  EXPECT_EQ(p.shown()[1].caption, QString(".:: Advertência ::."));
  EXPECT_EQ(p.shown()[4].fontSize, 15);
}

TEST(ScriptedPrompter, UnscriptedPromptFailsAndGetsTheHarmlessAnswer) {
  ScriptedPrompter p;
  ui::Button answer = ui::Button::None;
  EXPECT_NONFATAL_FAILURE(answer = ui::prompter().message("Excluir?", ui::MessageType::Confirmation,
                                                          {ui::Button::Yes, ui::Button::No}),
                          "unscripted prompt");
  EXPECT_EQ(answer, ui::Button::No);
}

// A prompt that does not match leaves the expectation in place, so one surprise does not shift
// every later prompt; the expectation then also fails when it is never shown.
TEST(ScriptedPrompter, WrongTextCaptionOrTypeFails) {
  struct Case {
    QString expectedCaption;
    ui::MessageType expectedType;
    QString shown;
    const char* why;
  };
  for (const Case& c : {Case{"", ui::MessageType::Warning, "B", "text differs"},
                        Case{"X", ui::MessageType::Warning, "A", "caption differs"},
                        Case{"", ui::MessageType::Error, "A", "type differs"}}) {
    const auto failures = failuresOf([&] {
      ScriptedPrompter p;
      auto& e = p.expectMessage("A").withType(c.expectedType);
      if (!c.expectedCaption.isEmpty()) e.withCaption(c.expectedCaption);
      ui::warning(c.shown);
    });
    ASSERT_EQ(failures.size(), 2u) << c.why;
    EXPECT_NE(failures[0].find(c.why), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("expected prompt never shown"), std::string::npos) << failures[1];
  }
}

TEST(ScriptedPrompter, ExpectationNeverShownFailsOnDestruction) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedPrompter p;
        p.expectMessage("never");
      },
      "expected prompt never shown");
}

TEST(ScriptedPrompter, RestoresThePreviousPrompter) {
  ScriptedPrompter outer;
  {
    ScriptedPrompter inner;
    EXPECT_EQ(&ui::installedPrompter(), &inner);
  }
  EXPECT_EQ(&ui::installedPrompter(), &outer);
}
