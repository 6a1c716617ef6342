# mimalloc in place of malloc for a program, when it is there: a large dump
# and its code then take memory in 2 MiB pages (see src/ui/LargePages.h and
# src/cli/LargePages.cpp). A sanitizer build keeps the sanitizer's allocator.
find_package(mimalloc QUIET)

function(orvinel_use_mimalloc target definition)
  if(mimalloc_FOUND AND NOT ORVINEL_SANITIZE)
    target_link_libraries(${target} PRIVATE mimalloc)
    target_compile_definitions(${target} PRIVATE ${definition})
  elseif(NOT ORVINEL_SANITIZE)
    message(STATUS "mimalloc not found: ${target} takes memory in small pages, several times slower on large dumps")
  endif()
endfunction()
