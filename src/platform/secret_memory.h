// Keeping what a process holds in memory to itself while it holds a secret.
#pragma once

#include <cstddef>

namespace wmbls {

// No core dump of this process and no other process of its user looking
// into it, until it becomes another program (which starts afresh).
void KeepMemoryPrivate();

// Overwrites `size` bytes at `data` in a way the compiler keeps.
void WipeMemory(void* data, size_t size);

}  // namespace wmbls
