// The delivery files FLIRT.<n> in the module directory: what other
// players left for player n, five lines a record.
#pragma once

#include <string>

#include "session/host_paths.h"

namespace wmbls {

constexpr size_t kDeliveryRecordLines = 5;

// The kinds of delivery, as the kind line holds them. A record whose kind
// line is "0" has been handed over already: its recipient's node marks it
// so in place, and takes it out of the file when the talk is over.
enum class DeliveryKind { kHandedOver = 0, kRomanticGift = 1, kNastyGift = 2, kInvitation = 3 };

struct Delivery {
  int sender = 0;
  std::string senderName;
  DeliveryKind kind = DeliveryKind::kHandedOver;
  // 1..4; 0 for "G" or a value that names no gift. An invitation's item
  // line is "G".
  int item = 0;
  std::string message;
  // Where the record lies in the text it was read from: its first byte,
  // the byte after its last line end, and the first byte of its kind line.
  size_t offset = 0, end = 0, kindAt = 0;
};

// The delivery file of a player, in the module directory.
std::string DeliveryFileName(const HostPaths& paths, int recordNumber);
// The five lines of a delivery's record, each ended by CR LF: the sender's
// number and name, the kind, the item ("G" for an invitation), the message.
std::string DeliveryRecordText(const Delivery& delivery);
// Appends a delivery's five-line record to FLIRT.<recipient>.
void AppendDelivery(GameFiles& files, int recipient, const Delivery& delivery);

// The five lines of a record as a delivery, or false when a check fails;
// a record handed over already passes, with kind kHandedOver.
bool ReadDelivery(const std::string* lines, Delivery& delivery);

}  // namespace wmbls
