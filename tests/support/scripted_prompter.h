#pragma once
// A prompter for tests: every prompt is recorded, and answered from a script of expected
// prompts, in order. A prompt that the script does not expect (wrong kind, wrong text, or no
// expectation left) fails the running test and gets a harmless answer (No, Cancel, or the only
// button; "Não" in the station box; cancel for text input). A prompt that does not match leaves
// the expectation in place, so one surprise does not shift every later prompt. Expected prompts
// that never came fail the test when the prompter is destroyed (or at verifyAndClear).
//
// Installed for its lifetime (RAII): the previous prompter comes back on destruction.
//
//   ScriptedPrompter prompter;
//   prompter.expectMessage("Porta de Comunicação", ui::Button::Ok, Match::Contains)
//       .withCaption(".:: Advertência ::.").withType(ui::MessageType::Warning);
//   ...code under test...
//   EXPECT_TRUE(prompter.allShown());
#include "platform/ui/prompter.h"

#include <QString>
#include <deque>
#include <optional>
#include <vector>

namespace test_support {

enum class PromptKind { Message, StandardMessage, StationMessage, TextRequest };
enum class Match { Exact, Contains };

QString promptKindName(PromptKind k);

// One prompt as it was shown.
struct Prompt {
  PromptKind kind = PromptKind::Message;
  QString text;                      // message text; station box: panel text; text input: prompt
  std::optional<QString> caption;    // message box caption, station label, input caption
  ui::MessageType type = ui::MessageType::Custom;
  ui::Buttons buttons;
  int fontSize = 0;                  // standard message
  bool errorSound = false;           // standard message
  ui::StationMessage station;        // station message box
  ui::TextRequest request;           // text input

  QString describe() const;
};

// One expected prompt and its answer.
struct Expectation {
  PromptKind kind = PromptKind::Message;
  QString text;
  Match match = Match::Exact;
  std::optional<QString> caption;
  std::optional<ui::MessageType> type;
  std::optional<ui::Buttons> buttons;
  ui::Button button = ui::Button::Ok;       // message answer
  int stationResult = 1;                    // station box answer (6 Sim, 7 Não, 1 OK)
  std::optional<QString> textAnswer;        // text input answer (nullopt = cancelled)

  Expectation& withCaption(const QString& c) { caption = c; return *this; }
  Expectation& withType(ui::MessageType t) { type = t; return *this; }
  Expectation& withButtons(ui::Buttons b) { buttons = std::move(b); return *this; }

  bool matches(const Prompt& p, QString* why) const;
  QString describe() const;
};

class ScriptedPrompter final : public ui::Prompter {
 public:
  ScriptedPrompter();
  ~ScriptedPrompter() override;
  ScriptedPrompter(const ScriptedPrompter&) = delete;
  ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

  Expectation& expectMessage(const QString& text, ui::Button answer = ui::Button::Ok, Match match = Match::Exact);
  Expectation& expectStandardMessage(const QString& text, Match match = Match::Exact);
  // Matched against the panel text, or the label when the panel is empty.
  Expectation& expectStationMessage(const QString& text, int result, Match match = Match::Exact);
  // Matched against the prompt text.
  Expectation& expectTextRequest(const QString& prompt, std::optional<QString> answer, Match match = Match::Exact);

  const std::vector<Prompt>& shown() const { return shown_; }
  bool allShown() const { return pending_.empty(); }
  size_t pendingCount() const { return pending_.size(); }
  // Fails the test for expectations not yet met, then forgets them and the history.
  void verifyAndClear();

  ui::Button message(const QString& text, ui::MessageType type, const ui::Buttons& buttons) override;
  ui::Button messageBox(const QString& caption, const QString& text, ui::MessageType type,
                        const ui::Buttons& buttons) override;
  void standardMessage(const QString& text, int fontSize, bool errorSound) override;
  int stationMessage(const ui::StationMessage& message) override;
  std::optional<QString> askText(const ui::TextRequest& request) override;

 private:
  // The expectation that answers this prompt, or nullptr after failing the test.
  const Expectation* take(const Prompt& p);
  Expectation& push(Expectation e);
  ui::Button messagePrompt(Prompt p);

  std::deque<Expectation> pending_;
  std::deque<Expectation> used_;   // keeps answered expectations alive for the answer
  std::vector<Prompt> shown_;
  ui::Prompter* previous_ = nullptr;
};

}  // namespace test_support
