#pragma once
// The outcome of a commit on a plant server whose answer was lost. The layer asks the server
// instead of guessing (pg_backend.cpp); what it could not learn in time reaches the caller as
// CommitOutcomeUnknown, and the transaction's fate can be asked again later.
#include "platform/db/error.h"

#include <QString>
#include <chrono>
#include <exception>

namespace db {

class Connection;

// The fate of a transaction as the server knows it.
enum class TransactionOutcome { Committed, Aborted, InProgress, Unknown };

// A commit whose answer was lost and whose outcome the server could not be asked about in time
// (it stayed away, or the transaction was still being committed there). The transaction may or
// may not be recorded: `transactionId` names it, so that its fate can be asked later
// (transactionOutcome). Never undo such a transaction blindly.
class CommitOutcomeUnknown : public Error {
 public:
  CommitOutcomeUnknown(const QString& transactionId, const QString& message)
      : Error(NotConnected, message), transactionId_(transactionId) {}
  const QString& transactionId() const { return transactionId_; }

 private:
  QString transactionId_;
};

// The connection to the plant database was lost (the server stopped, restarted, does not answer,
// or a commit's answer never came): the layer makes it again by itself for the next statement.
inline bool isConnectionLoss(const std::exception& e) {
  const auto* d = dynamic_cast<const Error*>(&e);
  return d && d->code() == Error::NotConnected;
}

// What became of the transaction `transactionId` (from CommitOutcomeUnknown), asked on the
// connection `c` (made again once when it was lost). Unknown when the server cannot be asked (it
// is away) or on a plant file, where every commit is known.
TransactionOutcome transactionOutcome(Connection& c, const QString& transactionId);

// How long a commit whose answer was lost is resolved: the connection is made again and the
// server asked whether the transaction committed, waiting while it is still being committed.
// Past this the commit fails with CommitOutcomeUnknown. Process-wide; default 10 s.
void setCommitOutcomeWait(std::chrono::milliseconds wait);
std::chrono::milliseconds commitOutcomeWait();

}  // namespace db
