#pragma once
// Cuts a ZPL byte stream into commands.
//
//   zpl::Reader reader(bytes);
//   while (auto c = reader.next()) { ... c->name ("^FO"), c->params, c->offset ... }
//
// A command is a prefix ('^' format prefix, '~' control prefix; both can be changed with
// ^CC/~CC and ^CT/~CT, see setFormatPrefix/setControlPrefix) and a two-character name, upper-
// cased. ^A is the one command with a one-character name: the font letter that follows it is its
// first parameter ("^A0N,30,30" -> "^A", "0N,30,30"), except for "^A@".
//
// The parameters run to the next prefix. Field data (^FD, ^FV) and comments (^FX) run to the next
// format prefix only, so a '~' inside them is data. Carriage returns and line feeds are dropped
// everywhere, as printers do. Binary graphic fields (^GFB, ^GFC) take exactly their byte count.
#include <QByteArray>
#include <optional>

namespace zpl {

struct Command {
  QByteArray name;     // "^FO", "~DG", "^A", "^A@"
  QByteArray params;   // the bytes after the name, line breaks removed
  qsizetype offset = 0;
};

class Reader {
 public:
  explicit Reader(const QByteArray& data) : data_(data) {}

  // The next command; nullopt at the end of the stream.
  std::optional<Command> next();

  void setFormatPrefix(char c) { format_ = c; }
  void setControlPrefix(char c) { control_ = c; }
  char formatPrefix() const { return format_; }
  char controlPrefix() const { return control_; }

  // Bytes other than blanks and line breaks met outside any command (before the first one).
  qsizetype strayBytes() const { return stray_; }
  qsizetype firstStrayOffset() const { return firstStray_; }

  // Line (1-based) and column (1-based) of a byte offset of the stream.
  static std::pair<int, int> position(const QByteArray& data, qsizetype offset);

 private:
  bool isPrefix(char c) const { return c == format_ || c == control_; }

  const QByteArray& data_;
  qsizetype pos_ = 0;
  char format_ = '^';
  char control_ = '~';
  qsizetype stray_ = 0;
  qsizetype firstStray_ = -1;
};

}  // namespace zpl
