// Copies standard input to standard output as it arrives, with the code
// page 437 characters above 127 written as UTF-8, so that a UTF-8 terminal
// shows the module's screens as they are drawn. Bytes below 128 (text, ESC
// sequences, line ends) pass unchanged.
#include <unistd.h>

#include <cerrno>
#include <string>

#include "codec/cp437.h"
#include "platform/write_all.h"

int main() {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    if (!wmbls::WriteAll(STDOUT_FILENO,
                         wmbls::Cp437TextToUtf8(std::string_view(buffer, static_cast<size_t>(n)))))
      return 0;
  }
}
