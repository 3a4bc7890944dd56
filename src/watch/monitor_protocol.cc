#include "watch/monitor_protocol.h"

#include <algorithm>

namespace wmbls {
namespace {

constexpr char kMagic[] = "WMON";
constexpr size_t kCellBytes = 3;
constexpr size_t kCells = ScreenBuffer::kColumns * ScreenBuffer::kRows;
// A run header costs as much as this many unchanged cells sent along.
constexpr int kJoinGap = 1;

void AppendMessage(std::string& out, MonitorMessageType type, std::string_view payload) {
  out += static_cast<char>(type);
  out += static_cast<char>((payload.size() >> 8) & 0xFF);
  out += static_cast<char>(payload.size() & 0xFF);
  out += payload;
}

void AppendCell(std::string& out, const Cell& cell) {
  out += static_cast<char>(cell.ch);
  out += static_cast<char>(cell.fg & 15);
  out += static_cast<char>(cell.bg & 7);
}

Cell CellAt(std::string_view bytes, size_t at) {
  return Cell{static_cast<uint8_t>(bytes[at]), static_cast<uint8_t>(bytes[at + 1] & 15),
              static_cast<uint8_t>(bytes[at + 2] & 7)};
}

void AppendInt(std::string& out, uint32_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
    out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t IntAt(std::string_view bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

void AppendText(std::string& out, const std::string& text) {
  size_t length = std::min<size_t>(text.size(), 255);
  out += static_cast<char>(length);
  out.append(text, 0, length);
}

// Up to `limit` bytes of `text` after a 16-bit length.
void AppendLongText(std::string& out, const std::string& text, size_t limit) {
  size_t length = std::min(text.size(), limit);
  AppendInt(out, static_cast<uint32_t>(length), 2);
  out.append(text, 0, length);
}

bool CursorFits(int row, int column) {
  return row >= 1 && row <= ScreenBuffer::kRows && column >= 1 && column <= ScreenBuffer::kColumns;
}

}  // namespace

std::string EncodeGreeting(uint8_t version) {
  return std::string(kMagic, 4) + static_cast<char>(version);
}

std::string EncodeScreen(const ScreenImage& image) {
  std::string payload;
  payload.reserve(2 + kCells * kCellBytes);
  payload += static_cast<char>(image.cursorRow);
  payload += static_cast<char>(image.cursorColumn);
  for (const Cell& cell : image.cells) AppendCell(payload, cell);
  std::string out;
  AppendMessage(out, MonitorMessageType::kScreen, payload);
  return out;
}

std::string EncodeChanges(const ScreenImage& shown, const ScreenImage& wanted) {
  std::string payload;
  payload += static_cast<char>(wanted.cursorRow);
  payload += static_cast<char>(wanted.cursorColumn);
  bool changed = shown.cursorRow != wanted.cursorRow || shown.cursorColumn != wanted.cursorColumn;
  for (int row = 1; row <= ScreenBuffer::kRows; ++row) {
    int column = 1;
    while (column <= ScreenBuffer::kColumns) {
      if (shown.At(row, column) == wanted.At(row, column)) {
        ++column;
        continue;
      }
      // A run from the first changed cell to the last one that follows
      // with gaps of at most kJoinGap unchanged cells.
      int first = column, last = column;
      for (int next = column + 1; next <= ScreenBuffer::kColumns && next - last <= kJoinGap + 1;
           ++next)
        if (!(shown.At(row, next) == wanted.At(row, next))) last = next;
      payload += static_cast<char>(row);
      payload += static_cast<char>(first);
      payload += static_cast<char>(last - first + 1);
      for (int c = first; c <= last; ++c) AppendCell(payload, wanted.At(row, c));
      changed = true;
      column = last + 1;
    }
  }
  if (!changed) return {};
  std::string out;
  AppendMessage(out, MonitorMessageType::kChanges, payload);
  return out;
}

std::string EncodeStatus(const VisitStatus& status) {
  std::string payload;
  AppendInt(payload, static_cast<uint32_t>(status.node), 2);
  AppendInt(payload, static_cast<uint32_t>(status.minutesLeft), 4);
  AppendInt(payload, static_cast<uint32_t>(status.secondsLeft), 4);
  AppendInt(payload, static_cast<uint32_t>(status.idleSeconds), 4);
  AppendText(payload, status.bbsUserName);
  AppendText(payload, status.gameName);
  AppendText(payload, status.place);
  AppendLongText(payload, status.hostDirectory, kMaxHostDirectory);
  std::string out;
  AppendMessage(out, MonitorMessageType::kStatus, payload);
  return out;
}

std::string EncodeBye(std::string_view reason) {
  std::string out;
  AppendMessage(out, MonitorMessageType::kBye, reason.substr(0, 0xFFFF));
  return out;
}

bool ApplyScreen(std::string_view payload, ScreenImage& image) {
  if (payload.size() != 2 + kCells * kCellBytes) return false;
  int row = static_cast<uint8_t>(payload[0]), column = static_cast<uint8_t>(payload[1]);
  if (!CursorFits(row, column)) return false;
  for (size_t i = 0; i < kCells; ++i) image.cells[i] = CellAt(payload, 2 + i * kCellBytes);
  image.cursorRow = row;
  image.cursorColumn = column;
  return true;
}

bool ApplyChanges(std::string_view payload, ScreenImage& image) {
  if (payload.size() < 2) return false;
  int cursorRow = static_cast<uint8_t>(payload[0]), cursorColumn = static_cast<uint8_t>(payload[1]);
  if (!CursorFits(cursorRow, cursorColumn)) return false;
  ScreenImage changed = image;
  size_t at = 2;
  while (at < payload.size()) {
    if (payload.size() - at < 3) return false;
    int row = static_cast<uint8_t>(payload[at]), first = static_cast<uint8_t>(payload[at + 1]);
    int count = static_cast<uint8_t>(payload[at + 2]);
    at += 3;
    if (count == 0 || !CursorFits(row, first) || first + count - 1 > ScreenBuffer::kColumns)
      return false;
    if (payload.size() - at < static_cast<size_t>(count) * kCellBytes) return false;
    for (int i = 0; i < count; ++i, at += kCellBytes)
      changed.At(row, first + i) = CellAt(payload, at);
  }
  changed.cursorRow = cursorRow;
  changed.cursorColumn = cursorColumn;
  image = changed;
  return true;
}

std::optional<VisitStatus> DecodeStatus(std::string_view payload) {
  if (payload.size() < 14) return std::nullopt;
  VisitStatus status;
  status.node = static_cast<int16_t>(IntAt(payload, 0, 2));
  status.minutesLeft = static_cast<int32_t>(IntAt(payload, 2, 4));
  status.secondsLeft = static_cast<int32_t>(IntAt(payload, 6, 4));
  status.idleSeconds = static_cast<int32_t>(IntAt(payload, 10, 4));
  size_t at = 14;
  for (std::string* text : {&status.bbsUserName, &status.gameName, &status.place}) {
    if (at >= payload.size()) return std::nullopt;
    size_t length = static_cast<uint8_t>(payload[at++]);
    if (payload.size() - at < length) return std::nullopt;
    text->assign(payload.substr(at, length));
    at += length;
  }
  if (payload.size() - at < 2) return std::nullopt;
  size_t length = IntAt(payload, at, 2);
  at += 2;
  if (payload.size() - at != length) return std::nullopt;
  status.hostDirectory.assign(payload.substr(at, length));
  return status;
}

std::optional<MonitorMessage> MonitorStreamReader::Next() {
  std::string_view rest = std::string_view(buffer_).substr(at_);
  if (state_ == State::kGreeting) {
    if (rest.size() < kMonitorGreetingSize) {
      if (rest.substr(0, std::min<size_t>(rest.size(), 4)) !=
          std::string_view(kMagic, std::min<size_t>(rest.size(), 4)))
        state_ = State::kNotAMonitorSocket;
      return std::nullopt;
    }
    if (rest.substr(0, 4) != std::string_view(kMagic, 4)) {
      state_ = State::kNotAMonitorSocket;
      return std::nullopt;
    }
    peerVersion_ = static_cast<uint8_t>(rest[4]);
    at_ += kMonitorGreetingSize;
    rest.remove_prefix(kMonitorGreetingSize);
    state_ = peerVersion_ == kMonitorProtocolVersion ? State::kReady : State::kOtherVersion;
  }
  if (state_ != State::kReady || rest.size() < 3) return std::nullopt;
  size_t length = IntAt(rest, 1, 2);
  if (rest.size() < 3 + length) return std::nullopt;
  MonitorMessage message{static_cast<MonitorMessageType>(rest[0]),
                         std::string(rest.substr(3, length))};
  at_ += 3 + length;
  // Drop what has been taken once it is worth the copy.
  if (at_ > 65536) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  return message;
}

std::optional<std::string> MonitorKeyReader::Feed(uint8_t byte) {
  if (extended_) {
    extended_ = false;
    return std::string(1, '\0') + static_cast<char>(byte);
  }
  if (byte == 0) {
    extended_ = true;
    return std::nullopt;
  }
  return std::string(1, static_cast<char>(byte));
}

}  // namespace wmbls
