// How the builder fails: by throwing, in one style everywhere.
//
// A failure is thrown where it is found, as a BuildError (bad input: what is
// wrong, and the file where a caller knows it) or a UsageError (bad command
// line), and caught once, at the command's top (RunReportingErrors), which
// writes one line and picks the exit code. Anything else that reaches the top
// is the builder's own fault and is reported as one. No function hands back a
// failure through a `std::string* problem` out-parameter: with exceptions a
// failed read cannot be overlooked by a caller that forgets to test a bool,
// the readers of a structure (PE layout, resource tree, icon file) stay free
// of the plumbing, and most of their callers only pass the failure on anyway.
// A caller for which a failed read is an answer, not a failure ("why is this
// file no installer?"), catches the BuildError where it asks. Two kinds of
// function return what they find, because a finding is not a failure: checks
// that collect warnings or problems for a report, and the host seam
// (host_files.h), which, like the system calls it wraps, gives back the
// system's reason for its caller to name the file.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace rq {

class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bad command-line usage: exit code 2 instead of 1.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs `read` and puts `shown` (a file as the user named it) before the
// problem of a BuildError it throws: the readers of a structure say what is
// wrong, the caller which file.
template <typename Read>
auto NamingTheFile(const std::string& shown, Read&& read) -> decltype(read()) {
  try {
    return std::forward<Read>(read)();
  } catch (const BuildError& error) {
    throw BuildError(shown + ": " + error.what());
  }
}

}  // namespace rq
