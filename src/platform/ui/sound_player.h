#pragma once
// The media player of the message forms: plays a sound file when it exists, otherwise sounds the
// system's default beep. Any failure of the player is ignored: a sound never stops a message.
#include <QObject>
#include <QString>
#include <functional>

class QSoundEffect;
class QMediaPlayer;
class QAudioOutput;

namespace ui {

class SoundPlayer : public QObject {
  Q_OBJECT
 public:
  enum class Outcome { None, File, Beep };

  explicit SoundPlayer(QObject* parent = nullptr);
  ~SoundPlayer() override;

  void setFileName(const QString& file) { fileName_ = file; }
  const QString& fileName() const { return fileName_; }

  // Starts the sound and returns at once: the file when it exists, else the default beep.
  Outcome play();
  Outcome lastOutcome() const { return last_; }

  // Called after every play() with what was done (tests watch the sounds through it).
  using Observer = std::function<void(Outcome, const QString& file)>;
  static void setObserver(Observer observer);

 private:
  bool playFile();
  QString fileName_;
  Outcome last_ = Outcome::None;
  QSoundEffect* effect_ = nullptr;
  QMediaPlayer* media_ = nullptr;
  QAudioOutput* output_ = nullptr;
};

// The sound file of a settings key; empty when the key is not set.
QString soundFileFromSettings(const char* key);

}  // namespace ui
