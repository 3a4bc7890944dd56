#include "gamedata/pending.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "common/text.h"
#include "gamedata/deliveries.h"
#include "gamedata/delivery_scan.h"
#include "gamedata/mail.h"
#include "gamedata/player_file.h"
#include "gamedata/visit.h"
#include "session/session.h"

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

std::string Hex(const std::string& bytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

std::optional<std::string> Unhex(const std::string& hex) {
  if (hex == "-") return std::string();
  if (hex.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// An empty text is written as "-", so that every line has all its words.
std::string HexWord(const std::string& bytes) { return bytes.empty() ? "-" : Hex(bytes); }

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
  std::optional<std::string> fields[] = {Unhex(before), Unhex(after), Unhex(delivery), Unhex(mail),
                                         Unhex(news)};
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
// and then they are written there.
void Add(Visit& visit, const std::string& path, PendingAppend& append, const Pending& p,
         const std::string& note) {
  if (append.bytes.empty()) return;
  visit.io.disk.AppendPlaced(path, append.bytes, [&](int64_t at) {
    append.at = at;
    visit.io.disk.Replace(note, PendingText(p));
  });
}

// Adds the lines unless they went in already: they did exactly when they
// were placed and the file holds them at their place. A file that ends
// before that place has been emptied since (the host game ages mail and
// news): whether it held them cannot be told, and they are not added a
// second time.
void SettleAppend(Visit& visit, const std::string& path, PendingAppend& append, const Pending& p,
                  const std::string& note) {
  if (append.bytes.empty()) return;
  if (append.at >= 0) {
    bool exists = visit.io.disk.Exists(path);
    if (exists && visit.io.disk.ReadAt(path, append.at, append.bytes.size()) == append.bytes)
      return;
    bool reaches =
        append.at == 0 || (exists && !visit.io.disk.ReadAt(path, append.at - 1, 1).empty());
    if (!reaches) return;
  }
  Add(visit, path, append, p, note);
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
void SettleRecord(Visit& visit, int number, const std::string& before, const std::string& after) {
  if (before == after) return;
  std::string now = ReadRecordAt(visit, number);
  if (now == after) return;
  if (now == before || now.size() != kPlayerRecordLength) {
    if (now == before) WriteRecordAt(visit, number, after);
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
  WriteRecordAt(visit, number, PlayerRecordBytes(is));
}

// Finishes handing a delivery over (`note` its pending file): each step
// not yet made is made.
void SettleHanded(Visit& visit, Pending& p, const std::string& note) {
  std::string flirt = DeliveryFileName(visit, p.record);
  if (visit.io.disk.Exists(flirt)) {
    std::string now = visit.io.disk.ReadAt(flirt, p.deliveryAt, p.delivery.size());
    if (now == p.delivery) visit.io.disk.WriteAt(flirt, p.kindAt, "0");
  }
  SettleAppend(visit, MailBoxPath(visit, p.mailBox), p.mail, p, note);
  SettleAppend(visit, visit.paths.newsFilePath, p.news, p, note);
  SettleRecord(visit, p.record, p.before, p.after);
}

// Finishes a sale when its delivery was left, and drops it when not: the
// buyer's records in the recipient's file outnumber those counted before
// exactly when it was (none of them is taken out while the sale is
// pending).
void SettleSale(Visit& visit, Pending& p, const std::string& note) {
  if (p.count < 0) return;
  std::string flirt = DeliveryFileName(visit, p.recipient);
  size_t now =
      visit.io.disk.Exists(flirt) ? RecordsFrom(visit.io.disk.ReadLocked(flirt), p.record) : 0;
  if (static_cast<int64_t>(now) <= p.count) return;
  SettleRecord(visit, p.record, p.before, p.after);
  SettleAppend(visit, MailBoxPath(visit, p.mailBox), p.mail, p, note);
}

}  // namespace

std::string HandedFileName(const Visit& visit, int recordNumber) {
  return visit.paths.moduleDirectory + "HANDED." + std::to_string(recordNumber);
}

std::string SaleFileName(const Visit& visit, int recordNumber) {
  return visit.paths.moduleDirectory + "SALE." + std::to_string(recordNumber);
}

size_t RecordsFrom(const std::string& text, int sender) {
  DeliveryScan scan = ScanDeliveries(text);
  size_t count = 0;
  for (const auto* list : {&scan.deliveries, &scan.handed})
    for (const Delivery& delivery : *list) count += delivery.sender == sender;
  return count;
}

void GiveDelivery(Visit& visit, const Delivery& delivery, const std::string& snapshot,
                  const std::string& recordBefore, const Handover& effects) {
  Pending p;
  p.kind = "HANDED";
  p.record = visit.caller.recordNumber;
  p.before = recordBefore;
  p.after = CallerRecordBytes(visit);
  p.deliveryAt = static_cast<int64_t>(delivery.offset);
  p.kindAt = static_cast<int64_t>(delivery.kindAt);
  p.delivery = snapshot.substr(delivery.offset, delivery.end - delivery.offset);
  p.mailBox = delivery.sender;
  std::string mailBox = MailBoxPath(visit, delivery.sender);
  std::string handed = HandedFileName(visit, p.record);
  p.mail = ToAppend(effects.mail);
  p.news = ToAppend(effects.news);
  try {
    visit.io.disk.Replace(handed, PendingText(p));
  } catch (const FileError& error) {
    throw StepNotMade(error.what());
  }
  visit.io.disk.WriteAt(DeliveryFileName(visit, p.record), p.kindAt, "0");
  Add(visit, mailBox, p.mail, p, handed);
  Add(visit, visit.paths.newsFilePath, p.news, p, handed);
  if (p.before != p.after) WriteRecordAt(visit, p.record, p.after);
  visit.io.disk.Remove(handed);
}

void SellDelivery(Visit& visit, int recipient, const std::string& record,
                  const std::string& recordBefore, const std::string& hint) {
  Pending p;
  p.kind = "SALE";
  p.record = visit.caller.recordNumber;
  p.before = recordBefore;
  p.after = CallerRecordBytes(visit);
  p.recipient = recipient;
  p.delivery = record;
  p.mailBox = recipient;
  std::string mailBox = MailBoxPath(visit, recipient);
  std::string flirt = DeliveryFileName(visit, recipient);
  std::string sale = SaleFileName(visit, p.record);
  p.mail = ToAppend(hint);
  try {
    // The sale is on the disk before the buyer's records are counted, so
    // that the recipient's node keeps them from then on.
    visit.io.disk.Replace(sale, PendingText(p));
    p.count = visit.io.disk.Exists(flirt)
                  ? static_cast<int64_t>(RecordsFrom(visit.io.disk.ReadLocked(flirt), p.record))
                  : 0;
    visit.io.disk.Replace(sale, PendingText(p));
    visit.io.disk.AppendLocked(flirt, record);
  } catch (const FileError& error) {
    // A sale file that cannot be removed is dropped at the next start, as
    // no delivery followed it.
    try {
      if (visit.io.disk.Exists(sale)) visit.io.disk.Remove(sale);
    } catch (const FileError&) {
    }
    throw StepNotMade(error.what());
  }
  WriteRecordAt(visit, p.record, p.after);
  Add(visit, mailBox, p.mail, p, sale);
  visit.io.disk.Remove(sale);
}

void TidyDeliveries(Visit& visit, size_t snapshotSize) {
  visit.io.disk.RewriteLocked(
      DeliveryFileName(visit, visit.caller.recordNumber), [&](const std::string& now) {
        if (now.size() < snapshotSize) return now;
        DeliveryScan scan = ScanDeliveries(std::string_view(now).substr(0, snapshotSize));
        std::vector<const Delivery*> kept;
        for (const Delivery& delivery : scan.deliveries) kept.push_back(&delivery);
        for (const Delivery& delivery : scan.handed)
          if (visit.io.disk.Exists(SaleFileName(visit, delivery.sender))) kept.push_back(&delivery);
        std::sort(kept.begin(), kept.end(),
                  [](const Delivery* a, const Delivery* b) { return a->offset < b->offset; });
        std::string left;
        for (const Delivery* delivery : kept)
          left += now.substr(delivery->offset, delivery->end - delivery->offset);
        return left + now.substr(snapshotSize);
      });
}

void SettlePending(Visit& visit, int recordNumber) {
  const std::pair<std::string, std::string> files[] = {
      {HandedFileName(visit, recordNumber), "HANDED"}, {SaleFileName(visit, recordNumber), "SALE"}};
  for (const auto& [path, kind] : files) {
    // A visit killed while writing its note left the note's temporary
    // file, and the note may not be written again for a long time.
    visit.io.disk.SweepTemporaries(path);
    if (!visit.io.disk.Exists(path)) continue;
    std::optional<Pending> pending = ParsePending(visit.io.disk.ReadFile(path));
    if (!pending || pending->record != recordNumber || pending->kind != kind) {
      WriteLocalLine(visit.line, "Sysop: " + path + " could not be read and was removed.");
    } else if (pending->kind == "HANDED") {
      SettleHanded(visit, *pending, path);
    } else {
      SettleSale(visit, *pending, path);
    }
    visit.io.disk.Remove(path);
  }
}

}  // namespace wmbls
