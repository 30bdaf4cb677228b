#pragma once
// A pseudo-terminal pair for serial tests: the code under test opens the slave path as its
// serial port, the test plays the device on the master side.
#include <QByteArray>
#include <QString>

namespace test_support {

class PtyPair {
 public:
  PtyPair();   // throws std::runtime_error when no pseudo-terminal can be created
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const QString& slavePath() const { return slave_; }
  int masterFd() const { return master_; }

  // Writes to the master side (the device speaking); true when everything was written.
  bool write(const QByteArray& data);
  // Reads what the slave side sent, waiting up to timeoutMs for the first byte.
  QByteArray read(int timeoutMs);
  // Closes the master side: the slave sees the device go away.
  void closeMaster();

 private:
  int master_ = -1;
  QString slave_;
};

}  // namespace test_support
