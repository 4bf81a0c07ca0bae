#pragma once

// Failures of readers of stored and outside data, besides the standard argument and logic errors:
// a JSON member of the wrong type, and text that is not a well-formed number.

#include <stdexcept>

namespace qm {

class InvalidCastError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qm
