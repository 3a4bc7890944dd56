// Changes that span several files, made so that a visit that dies part way
// gives nothing twice and takes nothing for free: what is to be done is
// written first to a file of the module's own beside the delivery files,
// each step is then made, and the file goes once all are made. The next
// start of the same player finishes what a dead visit left (see
// docs/RELIABILITY.md for the files and their lines).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gamedata/caller_record.h"
#include "platform/cut_short.h"
#include "platform/disk.h"
#include "session/host_paths.h"

namespace wmbls {

struct Delivery;

// Raised when a change is not begun: nothing of it was made, so the
// caller's copy is to be put back as it was. Says whether it was for a
// lock that another process held all through the bounded wait (LockNotHad:
// the caller may try again later) or for a failure of the files.
class StepNotMade : public FileError {
 public:
  explicit StepNotMade(const FileError& cause);
  bool LockHeld() const { return lockHeld_; }

 private:
  bool lockHeld_;
};

// Raised when a wait for a lock is broken off (a hang-up, a stop signal)
// before anything of a change was made: the caller's copy is to be put
// back, and the visit ends as on a lost line. A wait broken off once the
// change is made (its lines still to add) raises LockWaitBrokenOff itself:
// the copy then holds what was made.
class ChangeNotBegun : public LockWaitBrokenOff {
 public:
  using LockWaitBrokenOff::LockWaitBrokenOff;
};

// What handing one delivery over gives besides the caller's record: lines
// for the sender's mail box and for the news, each ended by CR LF (empty:
// none).
struct Handover {
  std::string mail;
  std::string news;
};

// The pending files of player n in the module directory: a delivery being
// handed over (HANDED.<n>) and a sale being made (SALE.<n>).
std::string HandedFileName(const HostPaths& paths, int recordNumber);
std::string SaleFileName(const HostPaths& paths, int recordNumber);

// Hands `delivery`, read from the caller's delivery file as `snapshot`,
// over: marks it there as handed over, writes the caller's record as the
// copy now holds it under the caller's name (`recordBefore` is the record
// before this delivery changed it), mails the sender and tells the news.
// Raises StepNotMade when the hand-over cannot begin (a change the player
// left pending before cannot be finished first, or the note cannot be
// written). Answers empty text when every step was made; else the delivery
// is given and the record written, and the answer says why lines wait
// (another process held the lock of the mail box or the news): they go in
// at the player's next change or next start.
std::string GiveDelivery(GameFiles& files, const CallerRecord& caller,
                         const std::string& callerName, const Delivery& delivery,
                         const std::string& snapshot, const std::string& recordBefore,
                         const Handover& effects);

// Leaves the five lines `record` in FLIRT.<recipient>, paid for by the
// change of the caller's record from `recordBefore` to the copy as it is
// now (under the caller's name), and mails the recipient `hint`. Raises
// StepNotMade when the delivery cannot be written (nor a change the player
// left pending before finished first); any later failure is a FileError
// and the next start finishes the sale. Answers empty text when the hint
// went too; else the sale is made and paid, and the answer says why the
// hint waits (another process held the lock of the mail box): it goes at
// the player's next change or next start.
std::string SellDelivery(GameFiles& files, const CallerRecord& caller,
                         const std::string& callerName, int recipient, const std::string& record,
                         const std::string& recordBefore, const std::string& hint);

// Takes out of the delivery file of player `recordNumber` what the talk
// that read its first `snapshotSize` bytes handed over, and what could not
// be read there; a record handed over is kept while its sender's sale is
// pending.
void TidyDeliveries(GameFiles& files, int recordNumber, size_t snapshotSize);

// Finishes what a visit of player `recordNumber` left pending; run at
// start-up while the visit holds the player's record, before it is read.
// A pending file that cannot be read is removed, and `tellSysop` is handed
// a line that says so. Answers empty text when all is done; else the
// record is settled and only lines wait, for a lock another process held
// (the answer says which), their note kept for the next change or start.
// Raises LockNotHad when whether a sale was made cannot be told (the lock
// of the recipient's delivery file held): the record is not to be used
// until it can.
std::string SettlePending(GameFiles& files, int recordNumber,
                          const std::function<void(const std::string&)>& tellSysop);

// The records from `sender` in a delivery file's text, handed over or not.
size_t RecordsFrom(const std::string& text, int sender);

}  // namespace wmbls
