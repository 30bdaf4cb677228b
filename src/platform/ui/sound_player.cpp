#include "platform/ui/sound_player.h"

#include "platform/config/settings.h"

#include <QApplication>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

namespace ui {

namespace {
SoundPlayer::Observer& observer() {
  static SoundPlayer::Observer o;
  return o;
}
}  // namespace

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::setObserver(Observer o) { observer() = std::move(o); }

SoundPlayer::Outcome SoundPlayer::play() {
  Outcome outcome = Outcome::Beep;
  try {
    if (!fileName_.isEmpty() && QFileInfo(fileName_).isFile() && playFile()) outcome = Outcome::File;
  } catch (...) {
    // A player that fails only changes the sound to the beep.
    outcome = Outcome::Beep;
  }
  if (outcome == Outcome::Beep) QApplication::beep();
  last_ = outcome;
  if (observer()) observer()(outcome, outcome == Outcome::File ? fileName_ : QString());
  return outcome;
}

bool SoundPlayer::playFile() {
  const QUrl url = QUrl::fromLocalFile(QFileInfo(fileName_).absoluteFilePath());
  if (fileName_.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
    if (!effect_) effect_ = new QSoundEffect(this);
    effect_->stop();
    if (effect_->source() != url) effect_->setSource(url);
    // Loading is asynchronous; a sound still loading plays when it is ready. A file that cannot
    // be decoded or an absent audio device leave the effect in its error state, which is ignored.
    effect_->play();
    return true;
  }
  if (!media_) {
    media_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    media_->setAudioOutput(output_);
  }
  media_->stop();
  media_->setSource(url);
  media_->play();
  return true;
}

QString soundFileFromSettings(const char* key) { return config::text(QString::fromLatin1(key)).trimmed(); }

}  // namespace ui
