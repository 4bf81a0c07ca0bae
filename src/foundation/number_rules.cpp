/*
 * Keeps one process-wide pointer to the installed rules; it is borrowed, so the object must
 * outlive its use through Current.
 */
#include "src/foundation/number_rules.h"

#include <stdexcept>

namespace qm {
namespace {
const NumberRules* installed = nullptr;
}  // namespace

void NumberRules::Install(const NumberRules* rules) { installed = rules; }

const NumberRules& NumberRules::Current() {
  if (installed == nullptr) throw std::logic_error("NumberRules: no implementation is installed");
  return *installed;
}

}  // namespace qm
