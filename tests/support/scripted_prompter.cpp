#include "scripted_prompter.h"

#include <gtest/gtest.h>

namespace test_support {

namespace {

bool textMatches(const QString& actual, const QString& expected, Match m) {
  return m == Match::Exact ? actual == expected : actual.contains(expected);
}

QString buttonsText(const ui::Buttons& buttons) {
  QStringList names;
  for (ui::Button b : buttons) names << ui::buttonName(b);
  return names.join(',');
}

ui::Button harmless(const ui::Buttons& buttons) {
  for (ui::Button b : {ui::Button::No, ui::Button::Cancel, ui::Button::Abort, ui::Button::Ignore})
    for (ui::Button have : buttons)
      if (have == b) return b;
  return buttons.empty() ? ui::Button::None : buttons.front();
}

}  // namespace

QString promptKindName(PromptKind k) {
  switch (k) {
    case PromptKind::Message: return QStringLiteral("message");
    case PromptKind::StandardMessage: return QStringLiteral("standard message");
    case PromptKind::StationMessage: return QStringLiteral("station message");
    case PromptKind::TextRequest: return QStringLiteral("text request");
  }
  return QStringLiteral("?");
}

QString Prompt::describe() const {
  QString d = promptKindName(kind) + QStringLiteral(" \"") + text + '"';
  if (caption) d += QStringLiteral(" caption \"") + *caption + '"';
  if (kind == PromptKind::Message)
    d += QStringLiteral(" type ") + ui::messageTypeName(type) + QStringLiteral(" buttons ") + buttonsText(buttons);
  if (kind == PromptKind::StandardMessage)
    d += QStringLiteral(" font %1 sound %2").arg(fontSize).arg(errorSound ? "yes" : "no");
  return d;
}

QString Expectation::describe() const {
  QString d = promptKindName(kind) + (match == Match::Exact ? QStringLiteral(" \"") : QStringLiteral(" containing \"")) +
              text + '"';
  if (caption) d += QStringLiteral(" caption \"") + *caption + '"';
  if (type) d += QStringLiteral(" type ") + ui::messageTypeName(*type);
  if (buttons) d += QStringLiteral(" buttons ") + buttonsText(*buttons);
  return d;
}

bool Expectation::matches(const Prompt& p, QString* why) const {
  auto fail = [why](const QString& w) {
    if (why) *why = w;
    return false;
  };
  if (p.kind != kind) return fail(QStringLiteral("kind differs"));
  if (!textMatches(p.text, text, match)) return fail(QStringLiteral("text differs"));
  if (caption && p.caption != caption) return fail(QStringLiteral("caption differs"));
  if (type && p.type != *type) return fail(QStringLiteral("type differs"));
  if (buttons && p.buttons != *buttons) return fail(QStringLiteral("buttons differ"));
  return true;
}

ScriptedPrompter::ScriptedPrompter() { previous_ = ui::installPrompter(this); }

ScriptedPrompter::~ScriptedPrompter() {
  ui::installPrompter(previous_);
  for (const Expectation& e : pending_)
    ADD_FAILURE() << "expected prompt never shown: " << e.describe().toStdString();
}

Expectation& ScriptedPrompter::push(Expectation e) {
  pending_.push_back(std::move(e));
  return pending_.back();
}

Expectation& ScriptedPrompter::expectMessage(const QString& text, ui::Button answer, Match match) {
  Expectation e;
  e.kind = PromptKind::Message;
  e.text = text;
  e.match = match;
  e.button = answer;
  return push(std::move(e));
}

Expectation& ScriptedPrompter::expectStandardMessage(const QString& text, Match match) {
  Expectation e;
  e.kind = PromptKind::StandardMessage;
  e.text = text;
  e.match = match;
  return push(std::move(e));
}

Expectation& ScriptedPrompter::expectStationMessage(const QString& text, int result, Match match) {
  Expectation e;
  e.kind = PromptKind::StationMessage;
  e.text = text;
  e.match = match;
  e.stationResult = result;
  return push(std::move(e));
}

Expectation& ScriptedPrompter::expectTextRequest(const QString& prompt, std::optional<QString> answer, Match match) {
  Expectation e;
  e.kind = PromptKind::TextRequest;
  e.text = prompt;
  e.match = match;
  e.textAnswer = std::move(answer);
  return push(std::move(e));
}

void ScriptedPrompter::verifyAndClear() {
  for (const Expectation& e : pending_)
    ADD_FAILURE() << "expected prompt never shown: " << e.describe().toStdString();
  pending_.clear();
  used_.clear();
  shown_.clear();
}

const Expectation* ScriptedPrompter::take(const Prompt& p) {
  shown_.push_back(p);
  if (pending_.empty()) {
    ADD_FAILURE() << "unscripted prompt: " << p.describe().toStdString();
    return nullptr;
  }
  QString why;
  if (!pending_.front().matches(p, &why)) {
    ADD_FAILURE() << "unexpected prompt (" << why.toStdString() << "): " << p.describe().toStdString()
                  << "\n  expected: " << pending_.front().describe().toStdString();
    return nullptr;
  }
  used_.push_back(std::move(pending_.front()));
  pending_.pop_front();
  return &used_.back();
}

ui::Button ScriptedPrompter::messagePrompt(Prompt p) {
  const ui::Buttons buttons = p.buttons;
  const Expectation* e = take(p);
  return e ? e->button : harmless(buttons);
}

ui::Button ScriptedPrompter::message(const QString& text, ui::MessageType type, const ui::Buttons& buttons) {
  Prompt p;
  p.kind = PromptKind::Message;
  p.text = text;
  p.type = type;
  p.buttons = buttons;
  return messagePrompt(std::move(p));
}

ui::Button ScriptedPrompter::messageBox(const QString& caption, const QString& text, ui::MessageType type,
                                        const ui::Buttons& buttons) {
  Prompt p;
  p.kind = PromptKind::Message;
  p.text = text;
  p.caption = caption;
  p.type = type;
  p.buttons = buttons;
  return messagePrompt(std::move(p));
}

void ScriptedPrompter::standardMessage(const QString& text, int fontSize, bool errorSound) {
  Prompt p;
  p.kind = PromptKind::StandardMessage;
  p.text = text;
  p.fontSize = fontSize;
  p.errorSound = errorSound;
  take(p);
}

int ScriptedPrompter::stationMessage(const ui::StationMessage& m) {
  Prompt p;
  p.kind = PromptKind::StationMessage;
  p.text = m.panel.isEmpty() ? m.label : m.panel;
  p.caption = m.label;
  p.station = m;
  const Expectation* e = take(p);
  if (e) return e->stationResult;
  return m.nao ? 7 : 1;
}

std::optional<QString> ScriptedPrompter::askText(const ui::TextRequest& r) {
  Prompt p;
  p.kind = PromptKind::TextRequest;
  p.text = r.prompt;
  p.caption = r.caption;
  p.request = r;
  const Expectation* e = take(p);
  return e ? e->textAnswer : std::nullopt;
}

}  // namespace test_support
