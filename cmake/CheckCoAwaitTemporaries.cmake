# GCC 12 destroys a temporary of a co_await expression twice. A lambda that captures by value and
# is passed straight into an awaited call is such a temporary: its captured shared state is released
# once too often and freed while the routine still uses it. So no co_await operand may build a
# capturing lambda (waits on a predicate and reference captures excepted); make the routine first:
#
#   eng::Routine request = Api::Call(args, [state](Result r) { ... });
#   co_await std::move(request);
#
#   cmake -DSOURCE_DIR=<repo> -P CheckCoAwaitTemporaries.cmake

cmake_minimum_required(VERSION 3.25)

set(found)
foreach(root IN ITEMS app engine server src testing)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${root}/*.cpp ${SOURCE_DIR}/${root}/*.h)
  foreach(file IN LISTS files)
    file(READ ${SOURCE_DIR}/${file} text)
    if(NOT text MATCHES "co_await")
      continue()
    endif()
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    # Up to the first semicolon: far enough to see the start of a lambda given as an argument.
    string(REGEX MATCHALL "co_await[^;]*" operands "${text}")
    foreach(operand IN LISTS operands)
      if(operand MATCHES "^co_await[ \t\r\n]+(eng::)?Wait(Until|While)[ \t\r\n]*\\(")
        continue()
      endif()
      if(operand MATCHES "\\[([^]&]|&[A-Za-z_])[^]]*\\][ \t\r\n]*\\(")
        string(REGEX REPLACE "[ \t\r\n]+" " " shown "${operand}")
        string(SUBSTRING "${shown}" 0 120 shown)
        list(APPEND found "${file}: ${shown}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(found)
  list(JOIN found "\n  " report)
  message(FATAL_ERROR "co_await operands that build a capturing lambda (make the routine first):\n  ${report}")
endif()
