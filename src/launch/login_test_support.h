// For the login's tests: hashes, each made by Debian's mkpasswd (whois) or
// htpasswd (apache2-utils) from the password named, with the lowest costs
// they take so that the tests run quickly.
#pragma once

#include <time.h>

namespace wmbls {

// The processor time this thread has used, in seconds: what a step costs,
// whatever else the machine is busy with.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace wmbls

namespace wmbls::test_hashes {

// "rose garden"
inline constexpr char kYescrypt[] =
    "$y$j9T$7WpHElZgnoToyLa0Ddglj/$0hBViPPgT0TpHJWIUqvLpWsz4z83NjJfsGi8wbrp/l.";
inline constexpr char kBcrypt[] = "$2b$05$uMTbPWwDqfKIRtHZ5YuJ0O0lauGhkIBtY018JaQJYxc3ZA6RWa6nO";
inline constexpr char kHtpasswdBcrypt[] =
    "$2y$04$SQJwag9gr3vbjN3ECkgt5uzSxzLF/gaOCHGCADmQAFVIfOUKwrsdK";
inline constexpr char kSha512[] =
    "$6$rounds=1000$dKfp5in6R.fyfMN7$oAQ5n86doZdw//yY.HcUXsF2dRye0RKJlAkq6X4CDclB5/m9S."
    "3Tig9SCik/zPoywsusday2X3Rx9ntbUJfZ1.";
inline constexpr char kMd5[] = "$1$BbcmDxc3$ihy0TwK7IsNEYTtsqwlkC1";
inline constexpr char kSha256[] = "$5$/8cgoMvmRyRdrynT$wDCVGUAQbi8kLAO81VFaLdhAgB8LmiaVb3G/9UdJ.6D";
inline constexpr char kOldBcrypt[] = "$2a$05$JusZOuiK1sdmXlxV1z5jo.RBoT2I2xxcnT0ziAcDi5xyX.9HVX5se";
inline constexpr char kDes[] = "rqSt1EtVU3yVg";
// "tulip"
inline constexpr char kTulipBcrypt[] =
    "$2b$05$u47BmDhF1OJxd2NBMIGKa.RKgYycE5vUNKR9mSXY4/vGjIzhwZJIu";
inline constexpr char kTulipYescrypt[] =
    "$y$j9T$02aIEY3rtAuhgUHSyWIXI1$2eLZdOlNpCmwF6h8WUOjDfGTbBSZlUQH8FQ1LFap3BC";
// "Grüße", typed in UTF-8
inline constexpr char kGreetingsBcrypt[] =
    "$2b$05$gHNzDt3/UT6YVbIwZwwg3ePf.s558TGxcdg1VGsymdajusrlnJYUm";

}  // namespace wmbls::test_hashes
