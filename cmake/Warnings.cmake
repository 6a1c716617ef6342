# orvinel_warnings(target): the project's warning flags for one target, in the
# spelling of the compiler that builds it.
function(orvinel_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive-)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  endif()
endfunction()
