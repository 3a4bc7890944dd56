// The one write loop of the descriptors that are streams: terminals, pipes,
// sockets and the standard output and error. Files have theirs in the disk,
// the caller's line its own in the serial port.
#pragma once

#include <string_view>

namespace wmbls {

// Writes all of `text`, waiting while the descriptor cannot take more
// (until a stop is requested); false when it is gone.
bool WriteAll(int fd, std::string_view text);

}  // namespace wmbls
