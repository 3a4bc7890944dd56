// The delivery files FLIRT.<n> in the module directory: what other
// players left for player n, five lines a record.
#pragma once

#include <string>

namespace wmbls {

struct Visit;

constexpr size_t kDeliveryRecordLines = 5;

// The kinds of delivery. A record whose kind line is "0" has been handed
// over already: its recipient's node marks it so in place, and takes it
// out of the file when the talk is over.
constexpr int kHandedOver = 0;
constexpr int kRomanticGift = 1;
constexpr int kNastyGift = 2;
constexpr int kInvitation = 3;

struct Delivery {
  int sender = 0;
  std::string senderName;
  int kind = 0;
  int item = 0;  // 1..4; 0 for "G" or a value that names no gift
  std::string message;
  // Where the record lies in the text it was read from: its first byte,
  // the byte after its last line end, and the first byte of its kind line.
  size_t offset = 0, end = 0, kindAt = 0;
};

// The delivery file of a player, in the module directory.
std::string DeliveryFileName(const Visit& visit, int recordNumber);
// The five lines of a delivery record, each ended by CR LF.
std::string DeliveryRecordText(int sender, const std::string& senderName, const std::string& kind,
                               const std::string& item, const std::string& message);
// Appends one five-line delivery record to FLIRT.<recipient>.
void AppendDelivery(Visit& visit, int recipient, int sender, const std::string& senderName,
                    const std::string& kind, const std::string& item, const std::string& message);

// The five lines of a record as a delivery, or false when a check fails;
// a record handed over already passes, with kind kHandedOver.
bool ReadDelivery(const std::string* lines, Delivery& delivery);

}  // namespace wmbls
