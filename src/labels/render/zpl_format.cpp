/*
 * Reads a stream of label commands once, in order, and turns it into formats holding the elements
 * to draw. Commands that belong to one field draw nothing by themselves: they gather in a pending
 * field, which becomes at most one element when ^FS closes it, or when ^XZ or a new position
 * arrives without it. Settings such as the home position, default font and bar code sizes live in
 * the interpreter, so a command sees what earlier ones set, also across formats. A bad parameter
 * throws and ends the whole run, while a detail that cannot be drawn adds a warning and the run
 * goes on.
 */
#include "labels/render/zpl_format.h"

#include "labels/render/zpl_reader.h"

#include <QList>
#include <QSet>
#include <QStringDecoder>

namespace zpl {

namespace {

constexpr int kMaxDots = 32000;  // the printers' largest coordinate and size

// Commands that change nothing on the label's picture.
const QSet<QByteArray>& silentCommands() {
  // Looked up before the test for an open format, so these raise no warning between formats
  // either.
  static const QSet<QByteArray> set{"^FX", "~HS", "^PR", "^MD", "~SD", "^MN", "^MT", "^MM", "^JU"};
  return set;
}

// Any letter without a case becomes Normal, so callers check the letter with Params::letter first.
Orientation orientationOf(char c) {
  switch (c) {
    case 'R': return Orientation::Rotated;
    case 'I': return Orientation::Inverted;
    case 'B': return Orientation::Bottom;
    default: return Orientation::Normal;
  }
}

// The parameters of one command, split by the delimiter in force.
class Params {
 public:
  // `skip` drops bytes glued in front of the first parameter: "0N,30,20" with skip 1 splits into
  // N, 30 and 20. The object keeps references to the stream and the command, so it must not
  // outlive them.
  Params(const QByteArray& zpl, const Command& c, char delimiter, qsizetype skip = 0)
      : zpl_(zpl), command_(c), list_(c.params.mid(skip).split(delimiter)) {}

  // An index past the end reads as empty, so parameters left off at the end get their fallback
  // just like empty ones between delimiters.
  QByteArray raw(int i) const { return i < list_.size() ? list_.at(i).trimmed() : QByteArray(); }
  bool given(int i) const { return !raw(i).isEmpty(); }
  int size() const { return static_cast<int>(list_.size()); }

  // A whole number in [lo, hi]; `fallback` when the parameter is empty.
  int integer(int i, int fallback, int lo, int hi, const char* what) const {
    // The fallback is returned without the range check, which lets callers pass 0 for "not given"
    // even where `lo` is 1.
    const QByteArray r = raw(i);
    if (r.isEmpty()) return fallback;
    bool ok = false;
    const double v = r.toDouble(&ok);
    if (!ok) fail(QStringLiteral("%1 \"%2\" is not a number").arg(QLatin1String(what), QString::fromLatin1(r)));
    // The range is tested on the double, before the cast, so a huge number is refused instead of
    // overflowing. Fractions inside the range are cut: 30.7 becomes 30, while 10.5 with `hi` 10 is
    // refused.
    if (v < lo || v > hi) fail(QStringLiteral("%1 %2 is out of %3..%4").arg(QLatin1String(what), QString::fromLatin1(r)).arg(lo).arg(hi));
    return static_cast<int>(v);
  }
  double number(int i, double fallback, double lo, double hi, const char* what) const {
    const QByteArray r = raw(i);
    if (r.isEmpty()) return fallback;
    bool ok = false;
    const double v = r.toDouble(&ok);
    if (!ok) fail(QStringLiteral("%1 \"%2\" is not a number").arg(QLatin1String(what), QString::fromLatin1(r)));
    if (v < lo || v > hi) fail(QStringLiteral("%1 %2 is out of %3..%4").arg(QLatin1String(what), QString::fromLatin1(r)).arg(lo).arg(hi));
    return v;
  }
  // One letter of `allowed` (upper case); `fallback` when empty.
  char letter(int i, char fallback, const char* allowed, const char* what) const {
    // Compared in upper case, so `allowed` must hold capitals. The fallback need not be one of
    // them: ^A passes 0 to learn that no letter was given.
    const QByteArray r = raw(i).toUpper();
    if (r.isEmpty()) return fallback;
    if (r.size() != 1 || !QByteArray(allowed).contains(r.at(0)))
      fail(QStringLiteral("%1 \"%2\" is not one of %3").arg(QLatin1String(what), QString::fromLatin1(raw(i)), QLatin1String(allowed)));
    return r.at(0);
  }
  bool yesNo(int i, bool fallback, const char* what) const { return letter(i, fallback ? 'Y' : 'N', "YN", what) == 'Y'; }

  // Puts the command's name and position in front of the text. Callers rely on it not returning,
  // and use their values after the check without a further test.
  [[noreturn]] void fail(const QString& text) const {
    throw RenderError(commandAt(zpl_, command_.name, command_.offset) + QStringLiteral(": ") + text);
  }

 private:
  const QByteArray& zpl_;
  const Command& command_;
  QList<QByteArray> list_;
};

// Numbers without a codec here (14 to 26 and above 30) are read as Latin-1, and so is text whose
// codec the Qt build does not offer. The warning for ^CI names the same groups, so change both
// together.
QString decodeText(const QByteArray& bytes, int charset) {
  const char* codec = nullptr;
  if (charset == 28) return QString::fromUtf8(bytes);
  if (charset == 27) codec = "windows-1252";
  else if (charset <= 13) codec = "IBM850";
  else if (charset == 29) codec = "UTF-16BE";
  else if (charset == 30) codec = "UTF-16LE";
  if (codec) {
    QStringDecoder decoder(codec);
    if (decoder.isValid()) return decoder.decode(bytes);
  }
  return QString::fromLatin1(bytes);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class Interpreter {
 public:
  Interpreter(const QByteArray& zpl, int dpi, GraphicStore& graphics) : zpl_(zpl), dpi_(dpi), graphics_(graphics) {}

  // Good for one call per object, because the result is moved out at the end.
  Interpretation run() {
    Reader reader(zpl_);
    while (auto c = reader.next()) command(reader, *c);
    // Can be tested only once the stream has ended; the error points at the ^XA left open.
    if (inFormat_)
      throw RenderError(commandAt(zpl_, "^XA", format_.offset) + QStringLiteral(": the format has no ^XZ"));
    if (reader.strayBytes())
      warn("", reader.firstStrayOffset(), QStringLiteral("%1 bytes outside any command ignored").arg(reader.strayBytes()));
    return std::move(out_);
  }

 private:
  // The pending field. An empty optional means "not given", which lets finishField fill in the
  // default font and orientation in force when the field ends. Position and character set are
  // instead fixed when ^FO and ^FD are read.
  struct Field {
    // ^A, ^FB, ^FH and ^FR leave this false, so a field made of those alone is dropped without a
    // warning.
    bool started = false;        // a ^FO/^FT or anything of a field was given
    qsizetype offset = 0;
    int x = 0;
    int y = 0;
    bool typeset = false;
    std::optional<FontSpec> font;
    std::optional<Orientation> fontOrientation;
    // The whole command is kept because the symbol cannot be built until the field data is known.
    std::optional<Command> barcode;
    std::optional<BlockSpec> block;
    bool reverse = false;
    std::optional<char> hexIndicator;
    // An empty ^FD is still data: it yields a text element with empty text, whereas a field
    // without ^FD yields none.
    std::optional<QByteArray> data;
    qsizetype dataOffset = 0;
    int charset = 0;
    std::optional<Element> graphic;  // ^GB ^GC ^GD ^XG ^GF
  };

  // An empty name gives just the line number, for trouble that belongs to no command.
  void warn(const QByteArray& name, qsizetype offset, const QString& text) {
    out_.warnings << (name.isEmpty() ? QStringLiteral("line %1").arg(Reader::position(zpl_, offset).first)
                                     : commandAt(zpl_, name, offset)) +
                         QStringLiteral(": ") + text;
  }
  void warn(const Command& c, const QString& text) { warn(c.name, c.offset, text); }

  // The order of the tests matters: prefix changes, downloads, ^XA and the silent commands come
  // before the test for an open format, and what is left reaches formatCommand only inside one.
  void command(Reader& reader, const Command& c) {
    const QByteArray& n = c.name;
    // Commands that act at once, inside or outside a format.
    if (n == "^CC" || n == "~CC" || n == "^CT" || n == "~CT" || n == "^CD" || n == "~CD") {
      // Trimming keeps a line break after the command from counting as a second character; it also
      // means that a blank cannot become a prefix or delimiter.
      const QByteArray p = c.params.trimmed();
      if (p.size() != 1) Params(zpl_, c, delimiter_).fail(QStringLiteral("wants one character"));
      if (n.endsWith("CC")) reader.setFormatPrefix(p.at(0));
      else if (n.endsWith("CT")) reader.setControlPrefix(p.at(0));
      else delimiter_ = p.at(0);
      return;
    }
    if (n == "~DG") {
      // The decoder knows no stream position, so its error is rethrown with the name and place of
      // the command. The image goes into the caller's store, where it stays even if a later
      // command throws.
      try {
        const auto [name, image] = decodeDownload(c.params);
        graphics_.store(name, image);
      } catch (const GraphicError& e) {
        Params(zpl_, c, delimiter_).fail(e.message());
      }
      return;
    }
    if (n == "^XA") {
      if (inFormat_)
        Params(zpl_, c, delimiter_).fail(QStringLiteral("a new format inside the format of %1: ^XZ missing")
                                             .arg(commandAt(zpl_, "^XA", format_.offset)));
      inFormat_ = true;
      format_ = Format{};
      format_.offset = c.offset;
      // ^PW and ^LL of an earlier format hold until they are given again.
      format_.width = width_;
      format_.length = length_;
      // ^XZ leaves a field that never started in place, so without this reset a lone ^A at the end
      // of one format would style the first field of the next.
      field_ = Field{};
      return;
    }
    if (silentCommands().contains(n)) return;
    // Settings such as ^LH or ^CF are dropped here too: outside a format they change nothing.
    if (!inFormat_) {
      if (n == "^XZ") warn(c, QStringLiteral("no format to end"));
      else warn(c, QStringLiteral("outside a format (^XA ... ^XZ): not drawn"));
      return;
    }
    if (n == "^XZ") {
      if (field_.started) {
        warn(field_.data ? "^FD" : "^FO", field_.data ? field_.dataOffset : field_.offset, QStringLiteral("field without ^FS, drawn anyway"));
        finishField();
      }
      inFormat_ = false;
      // Formats past the limit are still interpreted in full, so their errors and warnings appear;
      // just their elements are discarded. The moved-from format_ is replaced at the next ^XA.
      if (static_cast<int>(out_.formats.size()) < kMaxFormats) out_.formats.push_back(std::move(format_));
      else ++out_.formatsNotKept;
      return;
    }
    formatCommand(c);
  }

  void formatCommand(const Command& c) {
    const QByteArray& n = c.name;
    const Params p(zpl_, c, delimiter_);
    if (n == "^FO" || n == "^FT") {
      // Closes the earlier field as ^FS would. Without data or a graphic nothing is closed: the
      // new position replaces the old one, and a font or bar code given before it stays with the
      // field.
      if (field_.data || field_.graphic) {
        warn(field_.data ? "^FD" : field_.graphic->command, field_.data ? field_.dataOffset : field_.graphic->offset,
             QStringLiteral("field without ^FS, drawn anyway"));
        finishField();
      }
      field_.started = true;
      field_.offset = c.offset;
      field_.typeset = n == "^FT";
      // The home position is added now, so a later ^LH moves later fields only. After ^LH50,20 a
      // ^FO10,10 stands at 60,30.
      field_.x = homeX_ + p.integer(0, 0, 0, kMaxDots, "x");
      field_.y = homeY_ + p.integer(1, 0, 0, kMaxDots, "y");
      if (p.given(2) && p.integer(2, 0, 0, 2, "justification") == 1) warn(c, QStringLiteral("right justification not drawn"));
      return;
    }
    if (n == "^FS") {
      finishField();
      return;
    }
    if (n == "^FD" || n == "^FV") {
      if (field_.data) warn(c, QStringLiteral("second field data of the field replaces the first"));
      field_.started = true;
      // Taken unsplit, so delimiters inside the text survive. ^FH escapes are resolved when the
      // field ends, which lets ^FH come after ^FD.
      field_.data = c.params;
      field_.dataOffset = c.offset;
      // Remembered with the data, so a ^CI before the ^FS does not change how these bytes are
      // read.
      field_.charset = charset_;
      return;
    }
    if (n == "^A" || n == "^A@") {
      FontSpec f;
      int first = 0;
      if (n == "^A") {
        if (c.params.isEmpty()) p.fail(QStringLiteral("font name missing"));
        // The name is the first byte, with the orientation directly behind it, so it is taken
        // before the parameters are split.
        f.name = static_cast<char>(QChar::fromLatin1(c.params.at(0)).toUpper().toLatin1());
        if (!((f.name >= 'A' && f.name <= 'Z') || (f.name >= '0' && f.name <= '9')))
          p.fail(QStringLiteral("font name '%1' is not a letter or a digit").arg(QChar::fromLatin1(c.params.at(0))));
      } else {
        f.name = '@';
      }
      // ^A0N,30,20 needs the name skipped to read N, 30, 20. ^A@ has no such byte and carries the
      // font file as its fourth parameter.
      const Params q(zpl_, c, delimiter_, n == "^A" ? 1 : 0);
      // No letter gives 0 and leaves fontOrientation as it was, so the ^FW orientation applies
      // unless an earlier ^A of the field set one.
      const char o = q.letter(first, 0, "NRIB", "orientation");
      if (o) field_.fontOrientation = orientationOf(o);
      sizeFont(f, q, 1);
      if (n == "^A@") {
        f.file = QString::fromLatin1(q.raw(3));
        // One warning for each font file in the whole stream, however many fields use it.
        if (!f.file.isEmpty() && !fontFilesWarned_.contains(f.file)) {
          fontFilesWarned_.insert(f.file);
          warn(c, QStringLiteral("font %1 drawn with the renderer's own font").arg(f.file));
        }
      }
      field_.font = f;
      return;
    }
    if (n == "^CF") {
      // Starts from the current default, so ^CF,40 changes the size and keeps the font.
      FontSpec f = defaultFont_;
      const QByteArray name = p.raw(0).toUpper();
      if (!name.isEmpty()) {
        if (name.size() != 1 || !((name.at(0) >= 'A' && name.at(0) <= 'Z') || (name.at(0) >= '0' && name.at(0) <= '9')))
          p.fail(QStringLiteral("font name \"%1\" is not a letter or a digit").arg(QString::fromLatin1(name)));
        f.name = name.at(0);
      }
      sizeFont(f, p, 1);
      defaultFont_ = f;
      return;
    }
    if (n == "^FW") {
      // ^FW without a letter goes back to normal orientation.
      fieldOrientation_ = orientationOf(p.letter(0, 'N', "NRIB", "orientation"));
      return;
    }
    if (n == "^FH") {
      const QByteArray r = c.params.trimmed();
      field_.hexIndicator = r.isEmpty() ? '_' : r.at(0);
      return;
    }
    if (n == "^FR") {
      field_.reverse = true;
      return;
    }
    if (n == "^FB") {
      BlockSpec b;
      b.width = p.integer(0, 0, 0, kMaxDots, "block width");
      b.lines = p.integer(1, 1, 1, 9999, "lines");
      b.spacing = p.integer(2, 0, -9999, 9999, "line spacing");
      b.justify = p.letter(3, 'L', "LCRJ", "justification");
      b.hanging = p.integer(4, 0, 0, 9999, "hanging indent");
      field_.block = b;
      return;
    }
    if (n == "^BY") {
      // Parameters left empty keep the width and height already in force.
      moduleWidth_ = p.integer(0, moduleWidth_, 1, 10, "module width");
      // Called for its range check; the ratio itself is not stored.
      p.number(1, 3.0, 2.0, 3.0, "wide to narrow ratio");
      barHeight_ = p.integer(2, barHeight_, 1, kMaxDots, "bar code height");
      return;
    }
    if (n == "^BC" || n == "^BE" || n == "^B2" || n == "^BI" || n == "^BQ" || n == "^BX") {
      // Checked at once, so a wrong parameter stops the run even when the field never gets data.
      checkBarcodeParams(c, p);
      field_.barcode = c;
      field_.started = true;
      return;
    }
    if (n == "^GB" || n == "^GC" || n == "^GD") {
      graphicElement(c, p);
      return;
    }
    if (n == "^XG") {
      Element e = element(Element::Kind::Image, c);
      const QString name = QString::fromLatin1(p.raw(0));
      if (name.isEmpty()) p.fail(QStringLiteral("graphic name missing"));
      e.magnifyX = p.integer(1, 1, 1, 10, "magnification x");
      e.magnifyY = p.integer(2, 1, 1, 10, "magnification y");
      e.image = graphics_.find(name);
      // A graphic that was never stored costs a warning, not the whole run.
      if (e.image.isNull()) {
        warn(c, QStringLiteral("graphic %1 is not stored in the printer: not drawn").arg(graphicName(name)));
        field_.started = true;
        return;
      }
      setGraphic(std::move(e));
      return;
    }
    if (n == "^GF") {
      Element e = element(Element::Kind::Image, c);
      const char kind = p.letter(0, 'A', "ABC", "graphic format");
      if (kind == 'C') {
        warn(c, QStringLiteral("compressed binary graphic field not drawn"));
        field_.started = true;
        return;
      }
      // The fallback 0 lies outside the range on purpose: decodeGraphic refuses it, so a missing
      // size or row width ends as an error.
      const qsizetype total = p.integer(2, 0, 1, static_cast<int>(kMaxGraphicBytes), "graphic field size");
      const qsizetype row = p.integer(3, 0, 1, static_cast<int>(kMaxGraphicBytes), "bytes per row");
      qsizetype skip = 0;
      // Finds the data behind the fourth delimiter by searching, because the data may contain the
      // delimiter itself. In "A,8,8,1,FF" `skip` goes 2, 4, 6, 8 and the data is "FF". With three
      // delimiters the last search returns -1 and leaves 0.
      for (int i = 0; i < 4; ++i) skip = c.params.indexOf(delimiter_, skip) + 1;
      if (skip <= 0) p.fail(QStringLiteral("graphic data missing"));
      try {
        e.image = decodeGraphic(c.params.mid(skip), total, row, kind == 'B');
      } catch (const GraphicError& err) {
        p.fail(err.message());
      }
      setGraphic(std::move(e));
      return;
    }
    if (n == "^LH") {
      // Unlike ^PW and ^LL, an empty parameter does not keep the old value but sets 0.
      homeX_ = p.integer(0, 0, 0, kMaxDots, "x");
      homeY_ = p.integer(1, 0, 0, kMaxDots, "y");
      return;
    }
    if (n == "^PW") {
      // Set in both places: the open format uses it, and width_ hands it to the formats that
      // follow.
      width_ = format_.width = p.integer(0, format_.width, 2, kMaxDots, "print width");
      return;
    }
    if (n == "^LL") {
      length_ = format_.length = p.integer(0, format_.length, 1, kMaxDots, "label length");
      return;
    }
    if (n == "^CI") {
      charset_ = p.integer(0, 0, 0, 36, "character set");
      if ((charset_ >= 1 && charset_ <= 13) || (charset_ > 13 && charset_ < 27) || charset_ > 30)
        warn(c, QStringLiteral("character set %1 drawn as %2").arg(charset_).arg(charset_ <= 13 ? QStringLiteral("code page 850") : QStringLiteral("Latin-1")));
      return;
    }
    if (n == "^PQ") {
      format_.quantity = p.integer(0, 1, 1, 99999999, "quantity");
      return;
    }
    if (n == "^PO" || n == "^LR" || n == "^PM" || n == "^LS") {
      // Their default values draw as the renderer does.
      const QByteArray v = p.raw(0).toUpper();
      // Any other value falls through to the warning at the end.
      if (v.isEmpty() || v == "N" || v == "0") return;
    }
    warn(c, QStringLiteral("not drawn"));
  }

  // Sets height and width together. For a scalable font `f` must come in with a usable height,
  // which stays when neither size is given.
  void sizeFont(FontSpec& f, const Params& p, int first) {
    struct Base {
      char name;
      int h;
      int w;
    };
    static const Base kBitmap[] = {{'A', 9, 5}, {'B', 11, 7}, {'C', 18, 10}, {'D', 18, 10},
                                   {'E', 28, 15}, {'F', 26, 13}, {'G', 60, 40}, {'H', 21, 13}};
    int h0 = 0;
    int w0 = 0;
    for (const Base& b : kBitmap)
      if (b.name == f.name) {
        h0 = b.h;
        w0 = b.w;
      }
    const int h = p.integer(first, 0, 0, kMaxDots, "character height");
    const int w = p.integer(first + 1, 0, 0, kMaxDots, "character width");
    // Font A at height 30 without a width: 30 / 9 gives 3, so it becomes 27 by 15 dots. A height
    // of 5 still gives one multiple, 9 dots. A width alone leaves the height at one multiple.
    if (h0) {
      // Bitmap fonts grow in whole multiples of their size.
      const int mh = h ? std::max(1, h / h0) : 1;
      const int mw = w ? std::max(1, w / w0) : mh;
      f.height = h0 * mh;
      f.width = w0 * mw;
    } else {
      // Height first, since the width falls back to it. A width of 20 alone gives 20 by 20.
      f.height = h ? h : (w ? w : f.height);
      f.width = w ? w : f.height;
    }
  }

  // Looks for errors only and discards the values, so the fallbacks here have no effect.
  // barcodeElement reads the same parameters again; keep the ranges and letters of both alike.
  void checkBarcodeParams(const Command& c, const Params& p) {
    const QByteArray& n = c.name;
    p.letter(0, 'N', "NRIB", "orientation");
    if (n == "^BQ") {
      p.integer(1, 2, 1, 2, "model");
      p.integer(2, 0, 1, 10, "magnification");
      p.letter(3, 'Q', "HQML", "error correction");
      return;
    }
    if (n == "^BX") {
      p.integer(1, 0, 1, 200, "element height");
      p.integer(2, 200, 0, 200, "quality");
      p.integer(3, 0, 0, 144, "columns");
      p.integer(4, 0, 0, 144, "rows");
      p.integer(7, 1, 1, 2, "aspect ratio");
      return;
    }
    p.integer(1, 0, 1, kMaxDots, "bar code height");
    p.yesNo(2, true, "interpretation line");
    p.yesNo(3, false, "interpretation line above");
    if (n == "^BC") {
      p.yesNo(4, false, "UCC check digit");
      p.letter(5, 'N', "NUAD", "mode");
    } else if (n == "^B2") {
      p.yesNo(4, false, "check digit");
    }
  }

  // Copies the position as it is now, so ^FO or ^FT must come before the graphic command.
  Element element(Element::Kind kind, const Command& c) const {
    Element e;
    e.kind = kind;
    e.command = c.name;
    e.offset = c.offset;
    e.x = field_.x;
    e.y = field_.y;
    e.typeset = field_.typeset;
    return e;
  }

  // A field holds one graphic, and the last one given wins.
  void setGraphic(Element&& e) {
    if (field_.graphic) warn(e.command, e.offset, QStringLiteral("second graphic of the field replaces the first"));
    field_.started = true;
    field_.graphic = std::move(e);
  }

  void graphicElement(const Command& c, const Params& p) {
    const QByteArray& n = c.name;
    if (n == "^GB") {
      Element e = element(Element::Kind::Box, c);
      e.thickness = p.integer(2, 1, 1, kMaxDots, "border thickness");
      // Thickness is read first because it is the smallest width and height: ^GB1,200,4 becomes a
      // solid bar 4 dots wide and 200 high.
      e.width = std::max(e.thickness, p.integer(0, e.thickness, 1, kMaxDots, "width"));
      e.height = std::max(e.thickness, p.integer(1, e.thickness, 1, kMaxDots, "height"));
      e.white = p.letter(3, 'B', "BW", "line colour") == 'W';
      e.rounding = p.integer(4, 0, 0, 8, "corner rounding");
      setGraphic(std::move(e));
    } else if (n == "^GC") {
      Element e = element(Element::Kind::Circle, c);
      e.width = e.height = p.integer(0, 3, 3, 4095, "diameter");
      e.thickness = p.integer(1, 1, 1, 4095, "border thickness");
      e.white = p.letter(2, 'B', "BW", "line colour") == 'W';
      setGraphic(std::move(e));
    } else {
      Element e = element(Element::Kind::Diagonal, c);
      e.thickness = p.integer(2, 1, 1, kMaxDots, "border thickness");
      e.width = std::max(e.thickness, p.integer(0, e.thickness, 3, kMaxDots, "width"));
      e.height = std::max(e.thickness, p.integer(1, e.thickness, 3, kMaxDots, "height"));
      e.white = p.letter(3, 'B', "BW", "line colour") == 'W';
      e.lean = p.letter(4, 'R', "RL/\\", "orientation");
      // The two slashes are other spellings of R and L; after this `lean` holds one of those two
      // letters.
      if (e.lean == '/') e.lean = 'R';
      if (e.lean == '\\') e.lean = 'L';
      setGraphic(std::move(e));
    }
  }

  // The field data with ^FH escapes resolved, as bytes.
  QByteArray fieldBytes(const Field& f) {
    // Requires field data; finishField checks that before calling.
    const QByteArray& data = *f.data;
    if (!f.hexIndicator) return data;
    const char ind = *f.hexIndicator;
    QByteArray out;
    out.reserve(data.size());
    bool badEscape = false;
    for (qsizetype i = 0; i < data.size(); ++i) {
      // "_41" becomes 4 * 16 + 1 = 65, the letter A. Escapes yield bytes, not characters, so a
      // multibyte UTF-8 character can be written as several of them and is decoded afterwards.
      if (data.at(i) == ind && i + 2 < data.size() && hexDigit(data.at(i + 1)) >= 0 && hexDigit(data.at(i + 2)) >= 0) {
        out.append(static_cast<char>(hexDigit(data.at(i + 1)) * 16 + hexDigit(data.at(i + 2))));
        i += 2;
      } else {
        // Remembered instead of reported here, so a field with many such signs gives one warning.
        if (data.at(i) == ind) badEscape = true;
        out.append(data.at(i));
      }
    }
    if (badEscape) warn("^FH", f.dataOffset, QStringLiteral("'%1' not followed by two hexadecimal digits: kept as text").arg(QChar::fromLatin1(ind)));
    return out;
  }

  void finishField() {
    // Taken out and reset before anything else, so each return below leaves an empty field for the
    // next one.
    Field f = std::move(field_);
    field_ = Field{};
    if (!f.started) return;
    // A graphic takes precedence over text and bar code. ^FR is applied now because it may follow
    // the graphic command.
    if (f.graphic) {
      Element e = std::move(*f.graphic);
      e.reverse = f.reverse;
      if (f.data) warn("^FD", f.dataOffset, QStringLiteral("field data of a graphic field not drawn"));
      format_.elements.push_back(std::move(e));
      return;
    }
    if (!f.data) {
      if (f.barcode) warn(f.barcode->name, f.barcode->offset, QStringLiteral("bar code without field data: not drawn"));
      return;
    }
    const QByteArray bytes = fieldBytes(f);
    Element base;
    base.x = f.x;
    base.y = f.y;
    base.typeset = f.typeset;
    base.reverse = f.reverse;
    if (f.barcode) {
      barcodeElement(f, bytes, base);
      return;
    }
    base.kind = Element::Kind::Text;
    base.command = "^FD";
    base.offset = f.dataOffset;
    // What ^A left open is filled from the latest ^FW and ^CF, even if these came after the ^FD.
    base.orientation = f.fontOrientation.value_or(fieldOrientation_);
    base.font = f.font.value_or(defaultFont_);
    base.block = f.block;
    base.text = decodeText(bytes, f.charset);
    format_.elements.push_back(std::move(base));
  }

  void barcodeElement(const Field& f, const QByteArray& bytes, Element e) {
    const Command& c = *f.barcode;
    const Params p(zpl_, c, delimiter_);
    const QByteArray& n = c.name;
    e.kind = Element::Kind::Barcode;
    e.command = n;
    e.offset = c.offset;
    // Only an empty parameter takes the ^FW orientation; an explicit N overrides it.
    e.orientation = p.given(0) ? orientationOf(p.letter(0, 'N', "NRIB", "orientation")) : fieldOrientation_;
    e.module = moduleWidth_;
    QStringList notes;
    // Data that the symbol cannot hold costs this one element: a warning is added, and the notes
    // gathered so far are dropped with it.
    try {
      if (n == "^BQ") {
        e.matrix = true;
        // The default follows the print head: 203 dpi gives 2, 300 gives 3 and 600 gives 6.
        const int byDpi = dpi_ >= 600 ? 6 : dpi_ >= 300 ? 3 : 2;
        e.module = p.integer(2, byDpi, 1, 10, "magnification");
        if (p.integer(1, 2, 1, 2, "model") == 1) notes << QStringLiteral("model 1 drawn as model 2");
        e.symbol = qrCode(bytes, p.letter(3, 'Q', "HQML", "error correction"), &notes);
      } else if (n == "^BX") {
        e.matrix = true;
        // At 203 dpi the default is 203 / 20 = 10 dots; max keeps it at 1 or more for very low
        // resolutions.
        e.module = p.integer(1, std::max(1, dpi_ / 20), 1, 200, "element height");
        if (p.integer(2, 200, 0, 200, "quality") != 200) notes << QStringLiteral("quality below ECC 200 drawn as ECC 200");
        const QByteArray esc = p.raw(6);
        e.symbol = dataMatrix(bytes, esc.isEmpty() ? '~' : esc.at(0), p.integer(3, 0, 0, 144, "columns"),
                              p.integer(4, 0, 0, 144, "rows"), p.integer(7, 1, 1, 2, "aspect ratio") == 2, &notes);
      } else {
        e.barHeight = p.integer(1, barHeight_, 1, kMaxDots, "bar code height");
        e.interpretation = p.yesNo(2, true, "interpretation line");
        e.interpretationAbove = p.yesNo(3, false, "interpretation line above");
        if (n == "^BC") {
          if (p.yesNo(4, false, "UCC check digit")) notes << QStringLiteral("UCC check digit not drawn");
          e.symbol = code128(bytes, p.letter(5, 'N', "NUAD", "mode"), &notes);
        } else if (n == "^BE") {
          e.symbol = ean13(bytes, &notes);
        } else if (n == "^B2") {
          e.symbol = interleaved2of5(bytes, p.yesNo(4, false, "check digit"));
        } else {
          e.symbol = industrial2of5(bytes);
        }
      }
    } catch (const BarcodeError& err) {
      warn(c, err.message() + QStringLiteral(": not drawn"));
      return;
    }
    for (const QString& note : notes) warn(c, note);
    format_.elements.push_back(std::move(e));
  }

  const QByteArray& zpl_;
  const int dpi_;
  GraphicStore& graphics_;
  Interpretation out_;
  bool inFormat_ = false;
  Format format_;
  Field field_;
  QSet<QString> fontFilesWarned_;
  // State that lasts from format to format, as in the printer.
  char delimiter_ = ',';
  int homeX_ = 0;
  int homeY_ = 0;
  // 0 stands for "not given" in both sizes and passes into each format until ^PW or ^LL sets them.
  int width_ = 0;
  int length_ = 0;
  int charset_ = 0;
  FontSpec defaultFont_;
  Orientation fieldOrientation_ = Orientation::Normal;
  int moduleWidth_ = 2;
  int barHeight_ = 10;
};

}  // namespace

QString commandAt(const QByteArray& zpl, const QByteArray& command, qsizetype offset) {
  const auto [line, column] = Reader::position(zpl, offset);
  return QStringLiteral("%1 (line %2, column %3)").arg(QString::fromLatin1(command)).arg(line).arg(column);
}

// Each call starts with fresh settings, so nothing but the graphics in the store carries over from
// one stream to the next.
Interpretation interpret(const QByteArray& zpl, int dpi, GraphicStore& graphics) {
  return Interpreter(zpl, dpi, graphics).run();
}

}  // namespace zpl
