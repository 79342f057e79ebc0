// The one kind of failure the builder reports to its user: bad input, named by
// file (and line, where there is one) and what is wrong with it.
#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace rq
