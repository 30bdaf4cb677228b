#pragma once
// The station's contract with the plant database: every table, column, sequence and stored unit
// that the station's statements use, and how (read, insert, update, delete, lock, call, nextval).
//
// The contract is read from the station's own sources: the SQL in the string literals of src/ is
// tokenized with the plant layer's lexer and its names resolved against the stand-in's schema
// (erp/sql). It is kept as docs/plant-database-contract.md, written by `plantdb contract FILE`.
// Only the "source" column of that file is written by hand: for each name, whether the ERP's
// documentation names it or we assumed it; a regeneration keeps what it says.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace db {
class Connection;
}

namespace erp::contract {

enum class Kind { Table, Column, Sequence, Unit, Unknown };
QString kindName(Kind kind);

inline const QString NamedByErp = QStringLiteral("ERP documentation");
inline const QString Assumed = QStringLiteral("assumed");
inline const QString ToClassify = QStringLiteral("to classify");

// What the stand-in holds: its tables with their columns and declared types, and its sequences.
struct StandIn {
  QMap<QString, QMap<QString, QString>> tables;   // SCHEMA.TABLE -> COLUMN -> declared type
  QSet<QString> sequences;                        // SCHEMA.SEQUENCE
  bool hasColumn(const QString& table, const QString& column) const;
};
StandIn readStandIn(db::Connection& plantFile);

struct Entry {
  QString name;          // SCHEMA.TABLE, SCHEMA.TABLE.COLUMN, SCHEMA.SEQUENCE, SCHEMA[.PACKAGE].UNIT
  Kind kind = Kind::Unknown;
  QSet<QString> uses;
  QString type;          // a column's type in the stand-in
  QString source;        // NamedByErp, Assumed or ToClassify; for an unused stand-in column, why it stays
  QStringList places;    // file:line of the statements that use it
};

// A function called in station SQL (NAME, file:line).
struct FunctionCall {
  QString name;
  QString place;
};

struct Scan {
  std::map<QString, Entry> names;
  std::vector<FunctionCall> functions;
};

// Scans every .cpp and .h file under `root`/`dir` for each of `dirs`.
Scan scanSources(const QString& root, const QStringList& dirs, const StandIn& standIn);
// Scans one file's text (for tests and the stand-in's units).
void scanText(const QString& text, const QString& fileName, const StandIn& standIn, Scan& into);

struct Contract {
  std::map<QString, Entry> used;          // what the station's statements use
  std::map<QString, Entry> unusedColumns; // stand-in columns no station statement uses
};

// The contract of a scan: the sources of `previous` are kept, new names are ToClassify; a column
// of the stand-in that no statement uses is listed with the reason `previous` gives, else the
// reason `defaultReason` gives (empty: ToClassify).
Contract build(const Scan& scan, const StandIn& standIn, const Contract& previous,
               const QMap<QString, QString>& defaultReasons = {});

QString render(const Contract& contract);
Contract parse(const QString& markdown);

// The contract of the station's sources under `sourceRoot` (stationSourceDirs), resolved against
// a fresh stand-in plant, keeping the hand-written sources of `previousDocument`. `scan`, when
// given, receives the scan itself (functions called included).
Contract generate(const QString& sourceRoot, const QString& previousDocument, Scan* scan = nullptr);

// The contract the station was built with (docs/plant-database-contract.md, compiled in).
const Contract& builtIn();

// Where the station's SQL lives, relative to the source tree.
QStringList stationSourceDirs();

}  // namespace erp::contract
