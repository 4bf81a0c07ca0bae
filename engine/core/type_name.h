#pragma once

// Readable C++ type names for log lines.

#include <string>
#include <typeinfo>

namespace eng {

std::string TypeName(const std::type_info& type);

// The dynamic type of a polymorphic object (an exception, a component).
template <typename T>
std::string TypeName(const T& object) {
  return TypeName(typeid(object));
}

}  // namespace eng
