# Warnings are errors on the project's own targets only; third-party headers stay quiet
# because they come in as system includes.
function(corvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # g++ 12 warns, wrongly, that "text" + std::string overlaps itself once it inlines at -O2 and
  # above (GCC bug 105329, mended in 13); the warning stays on elsewhere.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
