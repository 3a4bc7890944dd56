// The calls by which written data reaches the disk for good: flushing a
// file or a directory and closing a descriptor. They are apart from the
// rest of the file services so that tests can make them fail, as a full or
// failing disk, or a network file system, makes them fail in earnest.
#pragma once

namespace wmbls {

class FileSync {
 public:
  virtual ~FileSync() = default;
  // fsync(2) and close(2): 0, or -1 with errno set.
  virtual int Flush(int fd);
  virtual int Close(int fd);
};

// The calls as the system makes them.
FileSync& SystemFileSync();

}  // namespace wmbls
