#pragma once
// The Oracle function pack of the plant database: SQL functions with Oracle's semantics registered
// on a SQLite connection (NVL, DECODE, TO_CHAR, TO_DATE, TRUNC, RPAD, INSTR, ...), and the date
// arithmetic behind them for C++ callers.
//
// Conventions of the pack:
// - Dates are the storage text "YYYY-MM-DD HH:MM:SS"; date results are in that form.
// - An empty string is NULL, as in Oracle: text results that would be '' are NULL, and '' passed
//   in counts as NULL.
// - Numbers passed where text is expected are converted as Oracle's TO_CHAR does (0.5 -> ".5").
// - Bad arguments fail the statement with a message that starts with the function name
//   ("TO_DATE: not a valid month (text '31/13/2024', format 'DD/MM/YYYY')").
#include "platform/db/oracle_format.h"

#include <QDateTime>
#include <QString>
#include <functional>

struct sqlite3;

namespace db {

// The current date-time of the database (SYSDATE's clock).
using DatabaseClock = std::function<QDateTime()>;

// Registers the pack on a connection: NVL NVL2 DECODE TO_CHAR TO_DATE TO_NUMBER TRUNC ROUND RPAD
// LPAD INSTR SUBSTR ADD_MONTHS LAST_DAY MONTHS_BETWEEN GREATEST LEAST TRIM LTRIM RTRIM LENGTH
// UPPER LOWER INITCAP REPLACE CONCAT CHR ASCII MOD FLOOR CEIL SIGN POWER ABS, and for the dialect
// rewriter ORA_DATE_ADD(date, days) and ORA_DATE_DIFF(date1, date2). Functions that share a name
// with a SQLite built-in replace it on this connection. `clock` supplies the current date that
// TO_DATE uses for a year or month missing from its text; without it, the machine clock.
// Throws Error when SQLite refuses a registration.
void registerOracleFunctions(sqlite3* db, DatabaseClock clock = {});

// Date arithmetic with Oracle's rules. Results outside the years 1..9999 raise Error.
OraDate oraAddDays(const OraDate& d, double days);           // DATE + n, rounded to whole seconds
double oraDaysBetween(const OraDate& a, const OraDate& b);   // a - b, in days
OraDate oraAddMonths(const OraDate& d, qint64 months);       // ADD_MONTHS
OraDate oraLastDay(const OraDate& d);                        // LAST_DAY, time kept
double oraMonthsBetween(const OraDate& a, const OraDate& b); // MONTHS_BETWEEN(a, b)
// TRUNC(date, fmt) and ROUND(date, fmt); fmt as in Oracle (DD, MM, MON, YYYY, Q, HH, MI, IW, ...).
OraDate oraTruncDate(const OraDate& d, const QString& fmt = QStringLiteral("DD"));
OraDate oraRoundDate(const OraDate& d, const QString& fmt = QStringLiteral("DD"));

}  // namespace db
