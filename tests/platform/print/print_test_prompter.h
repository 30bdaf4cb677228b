#pragma once
// A strict scripted prompter for the printer tests: every prompt must have been scripted, in
// order; an unscripted prompt or a scripted one that never came fails the test.
#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <mutex>

#include "platform/ui/prompter.h"

class PrintTestPrompter final : public ui::Prompter {
 public:
  PrintTestPrompter() { previous_ = ui::installPrompter(this); }
  ~PrintTestPrompter() override {
    ui::installPrompter(previous_);
    for (const Expected& e : expected_) ADD_FAILURE() << "scripted prompt never shown: " << e.text.toStdString();
  }

  void expectStandard(const QString& text, int fontSize) { expected_.push_back({Kind::Standard, text, fontSize, {}, {}}); }
  void expectMessage(const QString& text, ui::MessageType type, ui::Button answer = ui::Button::Ok) {
    expected_.push_back({Kind::Message, text, 0, type, answer});
  }
  bool allShown() const {
    std::lock_guard lock(mutex_);
    return expected_.empty();
  }

  ui::Button message(const QString& text, ui::MessageType type, const ui::Buttons&) override {
    std::lock_guard lock(mutex_);
    if (expected_.empty() || expected_.front().kind != Kind::Message) {
      ADD_FAILURE() << "unscripted message dialog (" << ui::messageTypeName(type).toStdString() << "): " << text.toStdString();
      return ui::Button::None;
    }
    const Expected e = expected_.front();
    expected_.pop_front();
    EXPECT_EQ(e.text.toStdString(), text.toStdString());
    EXPECT_EQ(ui::messageTypeName(e.type).toStdString(), ui::messageTypeName(type).toStdString());
    return e.answer;
  }

  void standardMessage(const QString& text, int fontSize, bool errorSound) override {
    std::lock_guard lock(mutex_);
    if (expected_.empty() || expected_.front().kind != Kind::Standard) {
      ADD_FAILURE() << "unscripted standard message [" << fontSize << "]: " << text.toStdString();
      return;
    }
    const Expected e = expected_.front();
    expected_.pop_front();
    EXPECT_EQ(e.text.toStdString(), text.toStdString());
    EXPECT_EQ(e.fontSize, fontSize) << text.toStdString();
    EXPECT_TRUE(errorSound) << "printer failures sound the error";
  }

  int stationMessage(const ui::StationMessage& m) override {
    ADD_FAILURE() << "unscripted station message: " << m.label.toStdString() << " / " << m.panel.toStdString();
    return 0;
  }

  std::optional<QString> askText(const ui::TextRequest& r) override {
    ADD_FAILURE() << "unscripted text request: " << r.prompt.toStdString();
    return std::nullopt;
  }

 private:
  enum class Kind { Message, Standard };
  struct Expected {
    Kind kind;
    QString text;
    int fontSize;
    ui::MessageType type;
    ui::Button answer;
  };
  ui::Prompter* previous_ = nullptr;
  mutable std::mutex mutex_;
  std::deque<Expected> expected_;
};
