#pragma once
// Helpers of the message and error form tests: stored units replaced for one test, the sounds
// played, a recording prompter and the translation function of the database.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/stored_units.h"
#include "platform/ui/prompter.h"
#include "platform/ui/sound_player.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace testing_support {

// Installs a unit for the life of the object and puts the previous one back afterwards.
class UnitOverride {
 public:
  UnitOverride(const QString& name, db::StoredUnits::Kind kind, db::UnitBody body) : name_(name.toUpper()) {
    auto& units = db::StoredUnits::instance();
    if (const auto* previous = units.find(name_)) previous_ = *previous;
    add(kind, std::move(body));
  }
  ~UnitOverride() {
    if (previous_) add(previous_->kind, previous_->body);
    else add(kind_, [name = name_](db::UnitCall&) -> QVariant {
      throw db::Error(db::Error::NoSuchUnit, QStringLiteral("%1 was only installed for a test").arg(name));
    });
  }

 private:
  void add(db::StoredUnits::Kind kind, db::UnitBody body) {
    kind_ = kind;
    auto& units = db::StoredUnits::instance();
    if (kind == db::StoredUnits::Kind::Function) units.addFunction(name_, std::move(body));
    else units.addProcedure(name_, std::move(body));
  }
  QString name_;
  db::StoredUnits::Kind kind_ = db::StoredUnits::Kind::Function;
  std::optional<db::StoredUnits::Unit> previous_;
};

// The database's translation of error texts: the plant's own unit when it has one, else a
// stand-in that marks the text it was given (installed once for the test program).
inline void ensureMensagemErro() {
  auto& units = db::StoredUnits::instance();
  if (units.knows(QStringLiteral("ZENTA.PKG_ERRO.MENSAGEM_ERRO"))) return;
  units.addFunction(QStringLiteral("ZENTA.PKG_ERRO.MENSAGEM_ERRO"),
                    [](db::UnitCall& call) { return QVariant(QStringLiteral("Operador: ") + db::toText(call.arg(0))); });
}

// Records every sound the players make while it lives.
class SoundLog {
 public:
  SoundLog() {
    ui::SoundPlayer::setObserver([this](ui::SoundPlayer::Outcome o, const QString& f) { played.push_back({o, f}); });
  }
  ~SoundLog() { ui::SoundPlayer::setObserver({}); }
  struct Entry {
    ui::SoundPlayer::Outcome outcome;
    QString file;
  };
  std::vector<Entry> played;
};

// Sets an environment override of a setting for the life of the object.
class SettingOverride {
 public:
  SettingOverride(const char* variable, const QString& value) : variable_(variable) {
    had_ = qEnvironmentVariableIsSet(variable);
    old_ = qgetenv(variable);
    if (value.isNull()) qunsetenv(variable);
    else qputenv(variable, value.toUtf8());
  }
  ~SettingOverride() {
    if (had_) qputenv(variable_, old_);
    else qunsetenv(variable_);
  }

 private:
  const char* variable_;
  bool had_;
  QByteArray old_;
};

// A prompter that records what it was asked and answers from a list.
class RecordingPrompter final : public ui::Prompter {
 public:
  RecordingPrompter() { previous_ = ui::installPrompter(this); }
  ~RecordingPrompter() override { ui::installPrompter(previous_); }

  struct Standard {
    QString text;
    int size;
    bool sound;
  };
  std::vector<Standard> standard;
  std::vector<ui::StationMessage> station;
  std::vector<QString> messages;
  std::vector<int> stationAnswers;

  ui::Button message(const QString& text, ui::MessageType, const ui::Buttons&) override {
    ADD_FAILURE() << "unscripted message: " << text.toStdString();
    messages.push_back(text);
    return ui::Button::None;
  }
  void standardMessage(const QString& text, int size, bool sound) override { standard.push_back({text, size, sound}); }
  int stationMessage(const ui::StationMessage& m) override {
    station.push_back(m);
    if (stationAnswers.empty()) {
      ADD_FAILURE() << "unscripted station message: " << m.panel.toStdString();
      return 0;
    }
    const int answer = stationAnswers.front();
    stationAnswers.erase(stationAnswers.begin());
    return answer;
  }
  std::optional<QString> askText(const ui::TextRequest& r) override {
    ADD_FAILURE() << "unscripted text request: " << r.prompt.toStdString();
    return std::nullopt;
  }

 private:
  ui::Prompter* previous_ = nullptr;
};

}  // namespace testing_support
