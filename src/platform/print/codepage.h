#pragma once
// Text in "the system's ANSI code page": the byte encoding of print files and of text written to
// printer ports. The page is the setting printing/ansi_code_page, Windows-1252 by default, so
// Portuguese accents reach the printers as the label layouts expect them.
#include <QByteArray>
#include <QString>

namespace print {

// The configured page name ("Windows-1252" when the setting is empty).
QString ansiCodePage();

// Encodes `text` in the configured page; characters the page lacks become '?'.
// Throws std::invalid_argument when the configured page is unknown.
QByteArray toAnsi(const QString& text);
// Decodes bytes of the configured page. Throws std::invalid_argument for an unknown page.
QString fromAnsi(const QByteArray& bytes);

// Windows-1252 itself; every byte maps to one character and back (the five bytes the page
// leaves undefined map to the C1 controls, as Windows does), so a file read and written again
// keeps its bytes.
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

}  // namespace print
