#pragma once

#include <QString>

namespace kelvora::setup {

// One setup at a time for a product: an exclusive lock on a file beside the
// settings ("TAVISEL_" + name + ".lock"), held while the object lives. The
// system lets the lock go when the process ends, however it ends, so a setup
// that was killed never keeps the next one out.
class SetupLock {
 public:
  explicit SetupLock(const QString& lockFile);
  ~SetupLock();
  SetupLock(const SetupLock&) = delete;
  SetupLock& operator=(const SetupLock&) = delete;

  // False when another setup holds the lock. A lock that cannot be made at
  // all (no configuration folder can be written) does not stop setup: the
  // install then fails on its record and says why.
  bool acquired() const { return acquired_; }
  bool heldByAnother() const { return heldByAnother_; }

 private:
  QString path_;
  int fd_ = -1;
  bool acquired_ = false;
  bool heldByAnother_ = false;
};

}  // namespace kelvora::setup
