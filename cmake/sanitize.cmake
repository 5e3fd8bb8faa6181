# Sanitizer builds: VELK_SANITIZE=address builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, VELK_SANITIZE=thread with ThreadSanitizer. Each
# goes into a build directory of its own (scripts/sanitize uses build-asan/
# and build-tsan/): the two cannot be mixed, and objects built without them
# must not be linked in.

# velk_sanitize_flags(KIND OUT): the compile and link flags for KIND (empty
# for none) in OUT; any other KIND is a configure error.
function(velk_sanitize_flags kind out)
  if(kind STREQUAL "")
    set(flags "")
  elseif(kind STREQUAL "address")
    set(flags -fsanitize=address,undefined -fno-omit-frame-pointer)
  elseif(kind STREQUAL "thread")
    set(flags -fsanitize=thread -fno-omit-frame-pointer)
  else()
    message(FATAL_ERROR
      "VELK_SANITIZE is '${kind}': it must be address (AddressSanitizer with "
      "UndefinedBehaviorSanitizer), thread (ThreadSanitizer) or empty")
  endif()
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()
