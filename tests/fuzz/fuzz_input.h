#pragma once
// Splits a fuzzer input into settings bytes and Latin-1 frames (separated by NUL bytes), and
// stops the run on a broken invariant.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int16_t int16() { return static_cast<int16_t>(byte() | (byte() << 8)); }
  // A small number in [lo, hi].
  int small(int lo, int hi) { return lo + byte() % (hi - lo + 1); }
  std::vector<QString> frames() {
    std::vector<QString> out;
    size_t start = pos_;
    for (size_t i = pos_; i <= size_; ++i)
      if (i == size_ || data_[i] == 0) {
        out.push_back(QString::fromLatin1(reinterpret_cast<const char*>(data_ + start), static_cast<qsizetype>(i - start)));
        start = i + 1;
      }
    pos_ = size_;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

inline bool finite(double v) { return std::isfinite(v); }

}  // namespace fuzz
