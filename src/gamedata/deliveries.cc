/*
 * Turns a delivery into a five-line record (sender, name, kind, item, message), appends it to the
 * recipient's file, and checks and decodes such a record.
 */
#include "gamedata/deliveries.h"

#include <cmath>

#include "common/text.h"

namespace wmbls {

std::string DeliveryFileName(const HostPaths& paths, int recordNumber) {
  return paths.ModuleFile("FLIRT." + std::to_string(recordNumber));
}

std::string DeliveryRecordText(const Delivery& delivery) {
  const std::string item =
      delivery.kind == DeliveryKind::kInvitation ? "G" : std::to_string(delivery.item);
  std::string record;
  for (const std::string& line :
       {std::to_string(delivery.sender), delivery.senderName,
        std::to_string(static_cast<int>(delivery.kind)), item, delivery.message}) {
    record += line + kCrLf;
  }
  return record;
}

void AppendDelivery(GameFiles& files, int recipient, const Delivery& delivery) {
  files.disk.AppendLocked(DeliveryFileName(files.paths, recipient), DeliveryRecordText(delivery));
}

// A sender number beyond the range cannot address a reply and marks the
// record as bad like any other failed check.
bool ReadDelivery(const std::string* lines, Delivery& delivery) {
  double sender = RoundHalfEven(ValueOf(lines[0]));
  double kind = ValueOf(lines[2]);
  double item = ValueOf(lines[3]);
  if (sender < 1 || sender > 999) return false;
  bool handed = lines[2] == "0";
  if (!handed && kind != 1 && kind != 2 && kind != 3) return false;
  if (lines[3] != "G" && (item < 1 || item > 4)) return false;
  delivery.sender = static_cast<int>(sender);
  delivery.senderName = lines[1];
  delivery.kind =
      handed ? DeliveryKind::kHandedOver : static_cast<DeliveryKind>(static_cast<int>(kind));
  delivery.item = (lines[3] != "G" && item == std::floor(item)) ? static_cast<int>(item) : 0;
  delivery.message = lines[4];
  return true;
}

}  // namespace wmbls
