// The write loop of streams: everything arrives even when the descriptor
// takes it in parts, and a descriptor that is gone is told.
#include "platform/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace wmbls {
namespace {

TEST(WriteAll, WaitsWhileAFullPipeDrainsAndSendsEverything) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  // Four times what a pipe holds, so that writes come back short or with
  // EAGAIN while the reader is behind.
  const std::string text(4 * 65536, 'x');
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<size_t>(n));
    }
  });
  EXPECT_TRUE(WriteAll(ends[1], text));
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(received.size(), text.size());
  EXPECT_EQ(received, text);
}

TEST(WriteAll, IsFalseOnADescriptorThatIsGone) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  close(ends[1]);
  EXPECT_FALSE(WriteAll(ends[1], "lost"));
  EXPECT_TRUE(WriteAll(ends[1], ""));  // nothing to write needs no descriptor
}

}  // namespace
}  // namespace wmbls
