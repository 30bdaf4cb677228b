#pragma once
// The host status of a ZPL label printer (~HS). A Zebra printer answers the request with three
// lines, each framed by STX (0x02) and ETX (0x03) and followed by CR LF:
//
//   STX aaa,b,c,dddd,eee,f,g,h,iii,j,k,l ETX CR LF      b paper out, c paused
//   STX mmm,n,o,p,q,r,s,t,uuuuuuuu,v,www ETX CR LF      o head open (up), p ribbon out
//   STX xxxx,y ETX CR LF
//
// The transport asks it after a label sent to a network printer, so that a label the printer
// took but cannot print (paper out, head open, paused) is not counted as printed.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace print {

inline const QByteArray HostStatusRequest("~HS");

struct ZplHostStatus {
  bool paperOut = false;
  bool paused = false;
  bool headOpen = false;
  bool ribbonOut = false;
  // The faults that keep a label from printing, as the operator reads them ("sem papel",
  // "cabeça de impressão aberta", "em pausa"); ribbon out is not among them (direct thermal
  // printers report it all the time).
  QStringList faults() const;
};

// True once `answer` holds the three framed lines.
bool hostStatusComplete(const QByteArray& answer);
// The status in a complete answer; nullopt when it is not a host status answer.
std::optional<ZplHostStatus> parseHostStatus(const QByteArray& answer);
// Data in ZPL: it holds a label format start (^XA).
bool looksLikeZpl(const QByteArray& data);

// Setting that switches the host status request off (printing/zpl_host_status, default on),
// for ZPL printers that do not answer it.
inline constexpr const char* HostStatusKey = "printing/zpl_host_status";
bool hostStatusWanted();

}  // namespace print
