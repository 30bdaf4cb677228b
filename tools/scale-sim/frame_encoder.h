#pragma once
// Frames of the scale models the station decodes, built from a weight and its stability.
//
//   generic   start char at position 1, the weight digits (weight x 10^decimals, zero padded) at
//             --weight-pos for --weight-size characters, the stability character at --stab-pos,
//             the end character last. Over TCP the positions count from the character after the
//             start character and the frame body has exactly the TCP frame size.
//   lider     STX, weight "%8.3f", status (E stable, I moving), ETX
//   toledo    STX, "0", status, "0", 6 digits (weight x 10^decimals), CR
//   libratek  STX, a 25-character line: status, 17 spaces, weight "%7.3f"; ETX
//   digitron  STX, status, sign and weight "%06.2f" (7 characters), ETX
#include <QString>
#include <optional>

namespace scalesim {

enum class Model { Generic, Lider, Toledo, LibraTek, Digitron };

std::optional<Model> modelFromName(const QString& name);
QString modelName(Model m);

struct FrameLayout {
  Model model = Model::Generic;
  int startCode = 2;
  int endCode = 3;
  QChar stableChar = QLatin1Char('E');
  QChar unstableChar = QLatin1Char('I');
  int decimals = 3;
  int weightPos = 2;     // generic
  int weightSize = 6;    // generic
  int stabPos = 8;       // generic
  int frameSize = 0;     // generic: the record's TamanhoBuffer (0 = just long enough)
};

FrameLayout defaultLayout(Model m);

// The packet as the scale sends it on a serial line.
QString serialFrame(const FrameLayout& layout, double weight, bool stable);

// The frame as the scale sends it over TCP: the TCP start character followed by exactly
// `tcpFrameSize` characters. Empty with `error` set when the model's frame does not fit.
QString tcpFrame(const FrameLayout& layout, int tcpStartCode, int tcpFrameSize, double weight, bool stable,
                 QString* error);

// The first line of the weight file of file mode (toledo, lider, digitron); empty with `error`
// set for other models.
QString fileLine(const FrameLayout& layout, double weight, QString* error);

}  // namespace scalesim
