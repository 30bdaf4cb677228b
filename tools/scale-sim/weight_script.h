#pragma once
// The weights a simulated scale shows over time, from a script such as
//   "0 for 1s, 12.345 unstable for 0.5s, 12.345 stable for 2s, 0"
// Steps are separated by commas: a weight, optionally "stable" (the default) or "unstable",
// optionally "for" and a duration with the unit ms, s or m. Only the last step may have no
// duration; it then holds for good. With looping the script starts over after its last step
// (every step then needs a duration).
//
// Two steps send no weight: "noise" sends line noise in place of each frame (the bytes a scale at
// another line speed gives: NUL, 0x80, 0xE0, 0xF8, 0xFE), and "silent" sends nothing (a cable
// pulled, a scale switched off). Both take a duration like a weight: "noise for 2s".
#include <QString>
#include <optional>
#include <vector>

namespace scalesim {

struct Step {
  enum class Kind { Weight, Noise, Silent };
  Kind kind = Kind::Weight;
  double weight = 0;
  bool stable = true;
  std::optional<qint64> durationMs;
};

struct ParsedScript {
  std::vector<Step> steps;
  QString error;   // empty when the script is valid
};

ParsedScript parseScript(const QString& text, bool loop);

class WeightProgram {
 public:
  WeightProgram() = default;
  WeightProgram(std::vector<Step> steps, bool loop) : steps_(std::move(steps)), loop_(loop) {}
  // The step in force `elapsedMs` after the program started.
  Step at(qint64 elapsedMs) const;
  bool empty() const { return steps_.empty(); }

 private:
  std::vector<Step> steps_;
  bool loop_ = false;
};

}  // namespace scalesim
