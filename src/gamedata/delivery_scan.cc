#include "gamedata/delivery_scan.h"

#include <array>
#include <cctype>

#include "common/text.h"

namespace wmbls {
namespace {

constexpr size_t kRecordLines = kDeliveryRecordLines;

// The sender number at the end of a line that a torn record was glued to:
// one to three digits after a character that is not a digit, or "" when the
// line does not end so (an all-digit line cannot be split with certainty).
std::string GluedSender(const std::string& line) {
  size_t digits = 0;
  while (digits < line.size() && digits < 4 &&
         std::isdigit(static_cast<unsigned char>(line[line.size() - 1 - digits])))
    ++digits;
  if (digits == 0 || digits > 3 || digits == line.size()) return {};
  return line.substr(line.size() - digits);
}

// The five lines from `first` as a delivery, or false when a check fails.
// With `glued`, the first line is a torn record's tail followed by the
// sender number.
bool ReadDeliveryAt(const std::vector<std::string>& lines, size_t first, bool glued,
                    Delivery& delivery) {
  if (first + kDeliveryRecordLines > lines.size()) return false;
  if (!glued) return ReadDelivery(&lines[first], delivery);
  std::array<std::string, kDeliveryRecordLines> record;
  record[0] = GluedSender(lines[first]);
  if (record[0].empty()) return false;
  for (size_t i = 1; i < kDeliveryRecordLines; ++i) record[i] = lines[first + i];
  return ReadDelivery(record.data(), delivery);
}

std::string LinesDropped(size_t from, size_t to) {
  return "lines " + std::to_string(from + 1) + " to " + std::to_string(to) + " dropped";
}

}  // namespace

DeliveryScan ScanDeliveries(std::string_view text) {
  std::vector<std::string_view> views = SplitLineViews(text);
  std::vector<std::string> lines(views.begin(), views.end());
  // The first byte of each line, and the end of the text after the last.
  std::vector<size_t> starts;
  starts.reserve(views.size() + 1);
  for (std::string_view view : views)
    starts.push_back(static_cast<size_t>(view.data() - text.data()));
  starts.push_back(text.size());
  auto place = [&](Delivery& delivery, size_t first, bool glued) {
    delivery.offset = starts[first];
    if (glued) delivery.offset += lines[first].size() - GluedSender(lines[first]).size();
    delivery.end = starts[first + kRecordLines];
    delivery.kindAt = starts[first + 2];
  };
  DeliveryScan scan;
  size_t at = 0;
  bool glued = false;  // the line at `at` ends with the sender of a record
  while (at + kRecordLines <= lines.size()) {
    Delivery delivery;
    if (ReadDeliveryAt(lines, at, glued, delivery)) {
      // A record torn inside its message, glued to the next one, passes
      // its checks; the next record then starts at the end of its message.
      Delivery after;
      size_t last = at + kRecordLines - 1;
      if (!ReadDeliveryAt(lines, last + 1, false, after) &&
          ReadDeliveryAt(lines, last, true, after)) {
        scan.damage.push_back(LinesDropped(at, last + 1));
        at = last;
        glued = true;
        continue;
      }
      place(delivery, at, glued);
      (delivery.kind == DeliveryKind::kHandedOver ? scan.handed : scan.deliveries)
          .push_back(delivery);
      at += kRecordLines;
      glued = false;
      continue;
    }
    // The next record: the one after this, else the first line from which
    // five lines pass the checks, else the first line that ends with the
    // sender number of such a record.
    size_t next = at + kRecordLines;
    bool nextGlued = false;
    if (!ReadDeliveryAt(lines, next, false, delivery)) {
      for (next = at + 1; next + kRecordLines <= lines.size(); ++next) {
        if (ReadDeliveryAt(lines, next, false, delivery)) break;
        if (ReadDeliveryAt(lines, next, true, delivery)) {
          nextGlued = true;
          break;
        }
      }
      if (next + kRecordLines > lines.size()) next = lines.size();
    }
    // Whole records that fail their checks are skipped without a word.
    if (nextGlued) {
      scan.damage.push_back(LinesDropped(at, next + 1));
    } else if (glued || (next - at) % kRecordLines != 0) {
      scan.damage.push_back(LinesDropped(at, next));
    }
    at = next;
    glued = nextGlued;
  }
  if (at < lines.size()) scan.damage.push_back(LinesDropped(at, lines.size()));
  return scan;
}

}  // namespace wmbls
