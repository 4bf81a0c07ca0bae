/*
 * Turns a compiler's type name into a readable one through the C++ ABI demangler, falling back to
 * the raw name.
 */
#include "engine/core/type_name.h"

#include <cxxabi.h>

#include <cstdlib>

namespace eng {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
  // The demangler allocates its result with malloc; freeing null after a failure does nothing.
  std::free(demangled);
  return name;
}

}  // namespace eng
