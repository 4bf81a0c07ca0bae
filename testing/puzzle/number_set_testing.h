#pragma once

// Test support: a number set from a code that must parse.

#include <string>

#include <gtest/gtest.h>

#include "src/puzzle/numbers/number_set.h"

namespace qm::test_support {

inline NumberSetSpec ParseSet(const std::string& code) {
  NumberSetSpec spec;
  EXPECT_TRUE(NumberSet::TryParse(code, spec)) << code;
  return spec;
}

}  // namespace qm::test_support
