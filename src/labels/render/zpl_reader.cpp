#include "labels/render/zpl_reader.h"

namespace zpl {

namespace {

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\0' || isLineBreak(c); }

QByteArray withoutLineBreaks(const QByteArray& bytes) {
  QByteArray out;
  out.reserve(bytes.size());
  for (const char c : bytes)
    if (!isLineBreak(c)) out.append(c);
  return out;
}

// The byte count of a binary graphic field "^GFB,count,..." or "^GFC,...", or -1 when the
// parameters do not announce one.
qsizetype binaryCount(const QByteArray& data, qsizetype from, int* headerLength) {
  // Format letter, then "," byte count ",".
  if (from + 2 >= data.size()) return -1;
  const char format = data.at(from);
  if ((format != 'B' && format != 'C' && format != 'b' && format != 'c') || data.at(from + 1) != ',') return -1;
  qsizetype i = from + 2;
  qsizetype count = 0;
  int digits = 0;
  while (i < data.size() && data.at(i) >= '0' && data.at(i) <= '9' && digits < 9) {
    count = count * 10 + (data.at(i) - '0');
    ++i;
    ++digits;
  }
  if (!digits) return -1;
  // Skip the two further parameters (field count, bytes per row).
  for (int commas = 0; i < data.size() && commas < 3; ++i)
    if (data.at(i) == ',') ++commas;
  *headerLength = static_cast<int>(i - from);
  return count;
}

}  // namespace

std::pair<int, int> Reader::position(const QByteArray& data, qsizetype offset) {
  int line = 1;
  int column = 1;
  for (qsizetype i = 0; i < offset && i < data.size(); ++i) {
    if (data.at(i) == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

std::optional<Command> Reader::next() {
  // Up to the next prefix.
  while (pos_ < data_.size() && !isPrefix(data_.at(pos_))) {
    if (!isBlank(data_.at(pos_))) {
      if (firstStray_ < 0) firstStray_ = pos_;
      ++stray_;
    }
    ++pos_;
  }
  if (pos_ >= data_.size()) return std::nullopt;

  Command c;
  c.offset = pos_;
  const char prefix = data_.at(pos_);
  ++pos_;
  // The name: two characters after the prefix (line breaks between them are skipped).
  QByteArray name;
  while (pos_ < data_.size() && name.size() < 2) {
    const char ch = data_.at(pos_);
    if (isLineBreak(ch)) {
      ++pos_;
      continue;
    }
    if (isPrefix(ch)) break;
    name.append(ch);
    ++pos_;
  }
  name = name.toUpper();
  // The normalised prefix: commands are named with '^' and '~' whatever prefixes are in force.
  const char shown = prefix == format_ ? '^' : '~';
  if (name.size() == 2 && name.at(0) == 'A' && name.at(1) != '@' && shown == '^') {
    --pos_;  // the font letter is the first parameter
    name.truncate(1);
  }
  c.name = QByteArray(1, shown) + name;

  const bool fieldData = shown == '^' && (name == "FD" || name == "FV" || name == "FX");
  const qsizetype start = pos_;
  if (shown == '^' && name == "GF") {
    int header = 0;
    const qsizetype count = binaryCount(data_, start, &header);
    if (count >= 0) {
      const qsizetype end = std::min<qsizetype>(data_.size(), start + header + count);
      c.params = data_.mid(start, end - start);
      pos_ = end;
      return c;
    }
  }
  while (pos_ < data_.size()) {
    const char ch = data_.at(pos_);
    if (fieldData ? ch == format_ : isPrefix(ch)) break;
    ++pos_;
  }
  c.params = withoutLineBreaks(data_.mid(start, pos_ - start));
  return c;
}

}  // namespace zpl
