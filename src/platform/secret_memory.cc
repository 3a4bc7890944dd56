/*
 * Makes the process undumpable and zeroes buffers on request.
 */
#include "platform/secret_memory.h"

#include <sys/prctl.h>

#include <cstring>

namespace wmbls {

void KeepMemoryPrivate() { prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

void WipeMemory(void* data, size_t size) {
  // A null pointer or zero size does nothing.
  if (data != nullptr && size > 0) explicit_bzero(data, size);
}

}  // namespace wmbls
