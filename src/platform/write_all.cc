/*
 * Writes a whole text to a descriptor, going on after short writes and interruptions.
 */
#include "platform/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signals.h"

namespace wmbls {

bool WriteAll(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && !StopRequested()) {
      pollfd p{fd, POLLOUT, 0};
      // The timeout brings the loop back to StopRequested(); the result can be ignored because
      // write() is tried again.
      poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace wmbls
