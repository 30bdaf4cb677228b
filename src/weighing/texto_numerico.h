#pragma once
// Text and number routines shared by the scale decoders. Positions are 1-based and follow the
// rules of the station's string routines: a copy that starts before the text or runs past it
// is clipped, a negative count gives empty text.
//
// Numbers are read with "." as decimal separator whatever the locale: optional blanks, an
// optional sign, digits with at most one ".", an optional exponent, optional blanks. A
// thousands separator is not accepted.
#include <QString>
#include <QStringView>
#include <optional>

namespace weighing {

// `count` characters of `text` from the 1-based position `index`.
QStringView copiar(QStringView text, qsizetype index, qsizetype count);
// 1-based position of the first occurrence of `what` in `text`; 0 when absent or `what` is empty.
qsizetype posicao(QStringView what, QStringView text);
// The text without leading and trailing blanks and control characters (codes up to 32).
QStringView aparar(QStringView text);

// The digits 0 to 9 of the text, in order.
QString SomenteDigitos(QStringView text);

// The number in the text, or nothing when it does not convert (also for infinities and NaN).
std::optional<double> converterNumero(QStringView text);

// True when the text holds the digits 0 to 9 with blanks around them and at most a "-" before
// them, and at least one digit (the weight field of a scale that sends plain digits).
bool SoDigitosEBrancos(QStringView text);

// True when the text converts to a number.
bool TestaReal(QStringView text);

// The content of the last complete start...end pair of `source`, or empty.
QString RetornaValor(const QString& inicio, const QString& fim, QStringView source);

// The one-character text of a character code (the Chr of a code).
QString caractere(qint32 code);

}  // namespace weighing
