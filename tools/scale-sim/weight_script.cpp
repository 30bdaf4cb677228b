#include "weight_script.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace scalesim {

namespace {

std::optional<qint64> parseDuration(const QString& token) {
  static const QRegularExpression re(QStringLiteral("^([0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(ms|s|m)$"));
  const auto m = re.match(token);
  if (!m.hasMatch()) return std::nullopt;
  const double value = m.captured(1).toDouble();
  const QString unit = m.captured(2);
  const double ms = unit == QLatin1String("ms") ? value : unit == QLatin1String("s") ? value * 1000 : value * 60000;
  if (!std::isfinite(ms) || ms > 1e12) return std::nullopt;
  return static_cast<qint64>(std::llround(ms));
}

}  // namespace

ParsedScript parseScript(const QString& text, bool loop) {
  ParsedScript out;
  const QStringList parts = text.split(',', Qt::KeepEmptyParts);
  for (int i = 0; i < parts.size(); ++i) {
    const QStringList tokens = parts[i].simplified().split(' ', Qt::SkipEmptyParts);
    const QString where = QStringLiteral("step %1 (\"%2\")").arg(i + 1).arg(parts[i].trimmed());
    if (tokens.isEmpty()) {
      out.error = where + QStringLiteral(": empty step");
      return out;
    }
    Step step;
    bool ok = false;
    if (tokens[0] == QLatin1String("noise") || tokens[0] == QLatin1String("silent")) {
      step.kind = tokens[0] == QLatin1String("noise") ? Step::Kind::Noise : Step::Kind::Silent;
      ok = true;
    } else {
      step.weight = tokens[0].toDouble(&ok);   // QString::toDouble always reads "." as the decimal point
    }
    if (!ok || !std::isfinite(step.weight)) {
      out.error = where + QStringLiteral(": \"%1\" is not a weight").arg(tokens[0]);
      return out;
    }
    int t = 1;
    if (step.kind == Step::Kind::Weight && t < tokens.size() &&
        (tokens[t] == QLatin1String("stable") || tokens[t] == QLatin1String("unstable"))) {
      step.stable = tokens[t] == QLatin1String("stable");
      ++t;
    }
    if (t < tokens.size() && tokens[t] == QLatin1String("for")) ++t;
    if (t < tokens.size()) {
      step.durationMs = parseDuration(tokens[t]);
      if (!step.durationMs || *step.durationMs <= 0) {
        out.error = where + QStringLiteral(": \"%1\" is not a duration (like 500ms, 1.5s, 2m)").arg(tokens[t]);
        return out;
      }
      ++t;
    }
    if (t != tokens.size()) {
      out.error = where + QStringLiteral(": unexpected \"%1\"").arg(tokens[t]);
      return out;
    }
    const bool last = i == parts.size() - 1;
    if (!step.durationMs && (!last || loop)) {
      out.error = where + (loop ? QStringLiteral(": a looping script needs a duration on every step")
                                : QStringLiteral(": only the last step may go without a duration"));
      return out;
    }
    out.steps.push_back(step);
  }
  return out;
}

Step WeightProgram::at(qint64 elapsedMs) const {
  if (steps_.empty()) return {};
  qint64 total = 0;
  for (const Step& s : steps_) total += s.durationMs.value_or(0);
  if (loop_ && total > 0) elapsedMs %= total;
  for (const Step& s : steps_) {
    if (!s.durationMs || elapsedMs < *s.durationMs) return s;
    elapsedMs -= *s.durationMs;
  }
  return steps_.back();
}

}  // namespace scalesim
