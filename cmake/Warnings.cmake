# Warnings are errors on the project's own targets only; third-party headers stay quiet
# because they come in as system includes.
function(corvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()
