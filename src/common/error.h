// The module's error: any failure raises it, and the top level of the
// program ends the visit with the report the error calls for. Besides what
// failed, an error carries the likely cause the sysop is shown ("Possible:
// ..."): the one of the step it struck in, given by InStep.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/disk.h"

namespace wmbls {

// Which report an error calls for: the main one ("Error Encountered:"),
// the one of the item tables (the screen cleared first), or "No Name Found".
enum class ErrorReport { kMain, kItemTables, kNoName };

// The cause reported for an error that struck in no step naming one.
inline constexpr char kUnknownCause[] = "Unknown.";

class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  ModuleError(const std::string& what, std::string context, ErrorReport report)
      : std::runtime_error(what), context_(std::move(context)), report_(report) {}

  // Whether a step has named the likely cause yet.
  bool HasContext() const { return context_.has_value(); }
  // The likely cause, kUnknownCause when no step named one.
  std::string Context() const { return context_.value_or(kUnknownCause); }
  ErrorReport Report() const { return report_; }

  // Names the cause and the report, unless a step inside did so first.
  void SetContextIfNone(const std::string& context, ErrorReport report) {
    if (context_) return;
    context_ = context;
    report_ = report;
  }

 private:
  std::optional<std::string> context_;
  ErrorReport report_ = ErrorReport::kMain;
};

[[noreturn]] inline void RaiseError(const std::string& what) { throw ModuleError(what); }

// Runs `body` as a step whose failures carry `context` and call for
// `report`: a failure of the step (any std::exception) leaves it as a
// ModuleError that carries them, unless a step inside named its own. What
// ends the visit in other ways (the program's end, a lost line, an idle
// caller, the time up, a wait for a lock broken off) is no std::exception
// and passes untouched.
template <typename Body>
decltype(auto) InStep(const std::string& context, ErrorReport report, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (ModuleError& error) {
    error.SetContextIfNone(context, report);
    throw;
  } catch (const std::exception& error) {
    throw ModuleError(error.what(), context, report);
  }
}

}  // namespace wmbls
