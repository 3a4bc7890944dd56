#include "gamedata/pending.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "codec/hex.h"
#include "common/text.h"
#include "gamedata/deliveries.h"
#include "gamedata/delivery_scan.h"
#include "gamedata/mail.h"
#include "gamedata/player_file.h"
#include "platform/cut_short.h"

namespace wmbls {
namespace {

// Lines added at the end of a shared file, and where they go: the file's
// length when they were added, noted under the file's lock before they
// were written, so that the next start can tell whether they went in. The
// same lines may be added by another node at another place (every hint is
// alike), so only that place tells.
struct PendingAppend {
  int64_t at = -1;    // -1: not yet placed, so not written
  std::string bytes;  // empty: nothing to add
};

// A pending file: what one step of the visit is to change, all of it.
struct Pending {
  std::string kind;  // "HANDED" or "SALE"
  int record = 0;    // the caller's record number
  std::string before, after;
  // HANDED: the record handed over, where it lies in the caller's file.
  // SALE: the recipient, how many records from the buyer were in its file
  // before (-1 while not yet counted), the record left.
  int64_t deliveryAt = 0, kindAt = 0;
  int recipient = 0;
  int64_t count = -1;
  std::string delivery;
  int mailBox = 0;
  PendingAppend mail, news;
};

// An empty text is written as "-", so that every line has all its words.
std::string HexWord(const std::string& bytes) { return bytes.empty() ? "-" : Hex(bytes); }

std::optional<std::string> UnhexWord(const std::string& word) {
  return word == "-" ? std::string() : Unhex(word);
}

std::string PendingText(const Pending& p) {
  std::ostringstream out;
  const char* end = "\r\n";
  out << "WMBLS " << p.kind << end;
  out << "record " << p.record << end;
  out << "before " << HexWord(p.before) << end;
  out << "after " << HexWord(p.after) << end;
  if (p.kind == "HANDED") {
    out << "delivery " << p.deliveryAt << " " << p.kindAt << " " << HexWord(p.delivery) << end;
  } else {
    out << "recipient " << p.recipient << " " << p.count << " " << HexWord(p.delivery) << end;
  }
  out << "mail " << p.mailBox << " " << p.mail.at << " " << HexWord(p.mail.bytes) << end;
  out << "news " << p.news.at << " " << HexWord(p.news.bytes) << end;
  return out.str();
}

std::optional<Pending> ParsePending(const std::string& text) {
  std::map<std::string, std::istringstream> lines;
  for (const std::string& line : SplitLines(text)) {
    size_t blank = line.find(' ');
    if (blank == std::string::npos) return std::nullopt;
    lines[line.substr(0, blank)].str(line.substr(blank + 1));
  }
  Pending p;
  std::string before, after, delivery, mail, news;
  if (!(lines["WMBLS"] >> p.kind) || (p.kind != "HANDED" && p.kind != "SALE")) return std::nullopt;
  bool read = static_cast<bool>(lines["record"] >> p.record) &&
              static_cast<bool>(lines["before"] >> before) &&
              static_cast<bool>(lines["after"] >> after) &&
              static_cast<bool>(lines["mail"] >> p.mailBox >> p.mail.at >> mail) &&
              static_cast<bool>(lines["news"] >> p.news.at >> news);
  if (p.kind == "HANDED") {
    read = read && static_cast<bool>(lines["delivery"] >> p.deliveryAt >> p.kindAt >> delivery);
  } else {
    read = read && static_cast<bool>(lines["recipient"] >> p.recipient >> p.count >> delivery);
  }
  if (!read) return std::nullopt;
  std::optional<std::string> fields[] = {UnhexWord(before), UnhexWord(after), UnhexWord(delivery),
                                         UnhexWord(mail), UnhexWord(news)};
  for (const auto& field : fields)
    if (!field) return std::nullopt;
  p.before = *fields[0];
  p.after = *fields[1];
  p.delivery = *fields[2];
  p.mail.bytes = *fields[3];
  p.news.bytes = *fields[4];
  bool placed =
      p.kind != "HANDED" || (p.deliveryAt >= 0 && p.kindAt >= p.deliveryAt &&
                             p.kindAt < p.deliveryAt + static_cast<int64_t>(p.delivery.size()));
  if (!placed || p.record < 1 || p.mailBox < 0 || p.mail.at < -1 || p.news.at < -1)
    return std::nullopt;
  return p;
}

PendingAppend ToAppend(const std::string& bytes) { return PendingAppend{-1, bytes}; }

// Adds the lines of `append`, one of the steps of `p`: under the file's
// lock, the pending file `note` is written again with their place first,
// and then they are written there (by the next holder of the lock, should
// this visit die in between).
void Add(GameFiles& files, const std::string& path, PendingAppend& append, const Pending& p,
         const std::string& note) {
  if (append.bytes.empty()) return;
  files.disk.AppendPlaced(path, append.bytes,
                          PlaceNote{note,
                                    [&](int64_t at) {
                                      append.at = at;
                                      return PendingText(p);
                                    },
                                    {}});
}

// Adds the lines unless they went in already: they did exactly when they
// were placed and the file holds them at their place. A file that ends
// before that place has been emptied since (the host game ages mail and
// news): whether it held them cannot be told, and they are not added a
// second time.
void SettleAppend(GameFiles& files, const std::string& path, PendingAppend& append,
                  const Pending& p, const std::string& note) {
  if (append.bytes.empty()) return;
  if (append.at >= 0) {
    // Taking the lock first puts lines that a dead visit placed, and did
    // not live to write, at their place.
    std::unique_ptr<HeldLock> lock = files.disk.HoldLock(path);
    bool exists = files.disk.Exists(path);
    if (exists && files.disk.ReadAt(path, append.at, append.bytes.size()) == append.bytes) return;
    bool reaches = append.at == 0 || (exists && !files.disk.ReadAt(path, append.at - 1, 1).empty());
    if (!reaches) return;
  }
  Add(files, path, append, p, note);
}

// Adds the lines the change `p` gives the mail box and the news, in that
// order, each unless it went in already when `settling`. A lock that
// another process held leaves those lines and the rest for later, the note
// kept: answers why (empty text: every line is in).
std::string AddLines(GameFiles& files, Pending& p, const std::string& note, bool settling) {
  const std::pair<std::string, PendingAppend*> appends[] = {
      {MailBoxPath(files.paths, p.mailBox), &p.mail}, {files.paths.newsFilePath, &p.news}};
  try {
    for (const auto& [path, append] : appends) {
      if (settling) {
        SettleAppend(files, path, *append, p, note);
      } else {
        Add(files, path, *append, p, note);
      }
    }
  } catch (const LockNotHad& error) {
    return error.what();
  }
  return {};
}

// How the fields a change touches stand in `now`: all as after it, all as
// before it, or mixed (something else changed them since).
enum class Standing { kAfter, kBefore, kMixed };

Standing Compare(const std::vector<std::array<std::string, 3>>& fields) {
  bool allAfter = true, allBefore = true;
  for (const auto& [before, after, now] : fields) {
    allAfter = allAfter && now == after;
    allBefore = allBefore && now == before;
  }
  return allAfter ? Standing::kAfter : allBefore ? Standing::kBefore : Standing::kMixed;
}

std::string Shifted(const std::string& now, const std::string& before, const std::string& after) {
  return before == after ? now : PlainNumber(ValueOf(now) + ValueOf(after) - ValueOf(before));
}

// Makes the record's change from `before` to `after` unless the record
// holds it already. When the host game changed the record since, the
// change is judged by the shop's markers it touches (only the module
// writes them), else by the money and experience, and is made on the
// record as it is now.
void SettleRecord(GameFiles& files, int number, const std::string& before,
                  const std::string& after) {
  if (before == after) return;
  std::string now = ReadRecordAt(files, number);
  if (now == after) return;
  if (now == before || now.size() != kPlayerRecordLength) {
    if (now == before) WriteRecordAt(files, number, after);
    return;
  }
  PlayerRecord was = ParsePlayerRecord(before), will = ParsePlayerRecord(after),
               is = ParsePlayerRecord(now);
  std::vector<std::array<std::string, 3>> markers, numbers;
  for (size_t i = 0; i < will.moduleArea.size() && i < was.moduleArea.size(); ++i) {
    if (was.moduleArea[i] != will.moduleArea[i] && i < is.moduleArea.size())
      markers.push_back({{std::string(1, was.moduleArea[i]), std::string(1, will.moduleArea[i]),
                          std::string(1, is.moduleArea[i])}});
  }
  for (std::string PlayerRecord::*field : {&PlayerRecord::moneyOnHand, &PlayerRecord::experience}) {
    if (was.*field != will.*field) numbers.push_back({{was.*field, will.*field, is.*field}});
  }
  if (Compare(markers.empty() ? numbers : markers) != Standing::kBefore) return;
  for (size_t i = 0; i < will.moduleArea.size() && i < is.moduleArea.size(); ++i)
    if (i < was.moduleArea.size() && was.moduleArea[i] != will.moduleArea[i])
      is.moduleArea[i] = will.moduleArea[i];
  is.moneyOnHand = Shifted(is.moneyOnHand, was.moneyOnHand, will.moneyOnHand);
  is.experience = Shifted(is.experience, was.experience, will.experience);
  WriteRecordAt(files, number, PlayerRecordBytes(is));
}

// Finishes handing a delivery over (`note` its pending file): each step
// not yet made is made, those that need no lock first. Answers why lines
// wait, as AddLines does.
std::string SettleHanded(GameFiles& files, Pending& p, const std::string& note) {
  std::string flirt = DeliveryFileName(files.paths, p.record);
  if (files.disk.Exists(flirt)) {
    std::string now = files.disk.ReadAt(flirt, p.deliveryAt, p.delivery.size());
    if (now == p.delivery) files.disk.WriteAt(flirt, p.kindAt, "0");
  }
  SettleRecord(files, p.record, p.before, p.after);
  return AddLines(files, p, note, true);
}

// Finishes a sale when its delivery was left, and drops it when not: the
// buyer's records in the recipient's file outnumber those counted before
// exactly when it was (none of them is taken out while the sale is
// pending). The count needs the lock of that file: LockNotHad when another
// process holds it. Answers why the hint waits, as AddLines does.
std::string SettleSale(GameFiles& files, Pending& p, const std::string& note) {
  if (p.count < 0) return {};
  std::string flirt = DeliveryFileName(files.paths, p.recipient);
  size_t now = files.disk.Exists(flirt) ? RecordsFrom(files.disk.ReadLocked(flirt), p.record) : 0;
  if (static_cast<int64_t>(now) <= p.count) return {};
  SettleRecord(files, p.record, p.before, p.after);
  return AddLines(files, p, note, true);
}

// The notes of player `recordNumber`, each settled and removed, but one
// whose lines wait for a lock (kept; the first such answer is returned).
// `sweep`: what dead processes left of the notes' replacements goes first.
std::string SettleNotes(GameFiles& files, int recordNumber,
                        const std::function<void(const std::string&)>& tellSysop, bool sweep) {
  const std::pair<std::string, std::string> notes[] = {
      {HandedFileName(files.paths, recordNumber), "HANDED"},
      {SaleFileName(files.paths, recordNumber), "SALE"}};
  std::string waiting;
  for (const auto& [path, kind] : notes) {
    // A visit killed while writing its note left the note's temporary
    // file, and the note may not be written again for a long time.
    if (sweep) files.disk.SweepTemporaries(path);
    if (!files.disk.Exists(path)) continue;
    std::optional<Pending> pending = ParsePending(files.disk.ReadFile(path));
    std::string left;
    if (!pending || pending->record != recordNumber || pending->kind != kind) {
      tellSysop("Sysop: " + path + " could not be read and was removed.");
    } else if (pending->kind == "HANDED") {
      left = SettleHanded(files, *pending, path);
    } else {
      left = SettleSale(files, *pending, path);
    }
    if (left.empty()) {
      files.disk.Remove(path);
    } else if (waiting.empty()) {
      waiting = left;
    }
  }
  return waiting;
}

// A new change of the player writes its note where the last one's stands:
// what that one left for later (lines whose lock another process held) is
// finished first, or the new change is not begun.
void FinishEarlierChange(GameFiles& files, int recordNumber) {
  std::string waiting;
  try {
    waiting = SettleNotes(
        files, recordNumber, [](const std::string&) {}, false);
  } catch (const FileError& error) {
    throw StepNotMade(error);
  } catch (const LockWaitBrokenOff& broken) {
    throw ChangeNotBegun(broken.Why());
  }
  if (!waiting.empty()) throw StepNotMade(LockNotHad(waiting));
}

}  // namespace

StepNotMade::StepNotMade(const FileError& cause)
    : FileError(cause.what()),
      lockHeld_(dynamic_cast<const LockNotHad*>(&cause) != nullptr ||
                (dynamic_cast<const StepNotMade*>(&cause) != nullptr &&
                 dynamic_cast<const StepNotMade&>(cause).LockHeld())) {}

std::string HandedFileName(const HostPaths& paths, int recordNumber) {
  return paths.ModuleFile("HANDED." + std::to_string(recordNumber));
}

std::string SaleFileName(const HostPaths& paths, int recordNumber) {
  return paths.ModuleFile("SALE." + std::to_string(recordNumber));
}

size_t RecordsFrom(const std::string& text, int sender) {
  DeliveryScan scan = ScanDeliveries(text);
  size_t count = 0;
  for (const auto* list : {&scan.deliveries, &scan.handed})
    for (const Delivery& delivery : *list) count += delivery.sender == sender;
  return count;
}

std::string GiveDelivery(GameFiles& files, const CallerRecord& caller,
                         const std::string& callerName, const Delivery& delivery,
                         const std::string& snapshot, const std::string& recordBefore,
                         const Handover& effects) {
  FinishEarlierChange(files, caller.recordNumber);
  Pending p;
  p.kind = "HANDED";
  p.record = caller.recordNumber;
  p.before = recordBefore;
  p.after = CallerRecordBytes(caller, callerName);
  p.deliveryAt = static_cast<int64_t>(delivery.offset);
  p.kindAt = static_cast<int64_t>(delivery.kindAt);
  p.delivery = snapshot.substr(delivery.offset, delivery.end - delivery.offset);
  p.mailBox = delivery.sender;
  std::string handed = HandedFileName(files.paths, p.record);
  p.mail = ToAppend(effects.mail);
  p.news = ToAppend(effects.news);
  try {
    files.disk.Replace(handed, PendingText(p));
  } catch (const FileError& error) {
    throw StepNotMade(error);
  }
  // The steps that need no lock first: a lock held by another process
  // then leaves only lines for later.
  files.disk.WriteAt(DeliveryFileName(files.paths, p.record), p.kindAt, "0");
  if (p.before != p.after) WriteRecordAt(files, p.record, p.after);
  std::string waiting = AddLines(files, p, handed, false);
  if (waiting.empty()) files.disk.Remove(handed);
  return waiting;
}

std::string SellDelivery(GameFiles& files, const CallerRecord& caller,
                         const std::string& callerName, int recipient, const std::string& record,
                         const std::string& recordBefore, const std::string& hint) {
  FinishEarlierChange(files, caller.recordNumber);
  Pending p;
  p.kind = "SALE";
  p.record = caller.recordNumber;
  p.before = recordBefore;
  p.after = CallerRecordBytes(caller, callerName);
  p.recipient = recipient;
  p.delivery = record;
  p.mailBox = recipient;
  std::string flirt = DeliveryFileName(files.paths, recipient);
  std::string sale = SaleFileName(files.paths, p.record);
  p.mail = ToAppend(hint);
  // Until the delivery is written the sale is not made: its file goes. One
  // that cannot be removed is dropped at the next start, as no delivery
  // followed it.
  auto dropSale = [&] {
    try {
      if (files.disk.Exists(sale)) files.disk.Remove(sale);
    } catch (const FileError&) {
    }
  };
  try {
    // The sale is on the disk before the buyer's records are counted, so
    // that the recipient's node keeps them from then on.
    files.disk.Replace(sale, PendingText(p));
    p.count = files.disk.Exists(flirt)
                  ? static_cast<int64_t>(RecordsFrom(files.disk.ReadLocked(flirt), p.record))
                  : 0;
    files.disk.Replace(sale, PendingText(p));
    files.disk.AppendLocked(flirt, record);
  } catch (const FileError& error) {
    dropSale();
    throw StepNotMade(error);
  } catch (const LockWaitBrokenOff& broken) {
    // A hang-up or a stop signal during a wait for the delivery file's
    // lock ends the visit, with no report of files that failed.
    dropSale();
    throw ChangeNotBegun(broken.Why());
  }
  WriteRecordAt(files, p.record, p.after);
  std::string waiting = AddLines(files, p, sale, false);
  if (waiting.empty()) files.disk.Remove(sale);
  return waiting;
}

void TidyDeliveries(GameFiles& files, int recordNumber, size_t snapshotSize) {
  files.disk.RewriteLocked(
      DeliveryFileName(files.paths, recordNumber), [&](const std::string& now) {
        if (now.size() < snapshotSize) return now;
        DeliveryScan scan = ScanDeliveries(std::string_view(now).substr(0, snapshotSize));
        std::vector<const Delivery*> kept;
        for (const Delivery& delivery : scan.deliveries) kept.push_back(&delivery);
        for (const Delivery& delivery : scan.handed)
          if (files.disk.Exists(SaleFileName(files.paths, delivery.sender)))
            kept.push_back(&delivery);
        std::sort(kept.begin(), kept.end(),
                  [](const Delivery* a, const Delivery* b) { return a->offset < b->offset; });
        std::string left;
        for (const Delivery* delivery : kept)
          left += now.substr(delivery->offset, delivery->end - delivery->offset);
        return left + now.substr(snapshotSize);
      });
}

std::string SettlePending(GameFiles& files, int recordNumber,
                          const std::function<void(const std::string&)>& tellSysop) {
  // A visit of this player killed while it rewrote their deliveries left
  // that file's temporary, and the file may not be rewritten for a long
  // time.
  files.disk.SweepTemporaries(DeliveryFileName(files.paths, recordNumber));
  return SettleNotes(files, recordNumber, tellSysop, true);
}

}  // namespace wmbls
