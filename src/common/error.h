// The module's error: any failure raises it, and the error handler in
// force takes over at the top level of the program.
#pragma once

#include <stdexcept>
#include <string>

namespace wmbls {

class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void RaiseError(const std::string& what) { throw ModuleError(what); }

}  // namespace wmbls
