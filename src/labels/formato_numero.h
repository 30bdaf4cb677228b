#pragma once
// Numeric format masks of the client ("000000000", "0.000 Kg", "#,##0.000", "#####0.00"), used
// for box numbers and in the texts of the label job. The station's separators apply: "." for
// decimals and "," for thousands.
//
//   0   a digit, always shown          #   a digit, shown only when significant
//   .   the decimal point (the first)  ,   in the integer part: group thousands
//   "x" or 'x'  literal text           anything else: literal text, written where it stands
//
// Rounding is half away from zero. A negative value gets a leading "-". Integer digits beyond the
// mask's placeholders are all written (in front of the first placeholder).
#include <QString>

namespace labels {

QString FormataNumero(long double valor, const QString& mascara);

}  // namespace labels
