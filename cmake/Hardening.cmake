# The hardening Debian builds its packages with (dpkg-buildflags): fortified libc calls, stack
# protector, read-only relocations bound at start-up, and a position-independent executable.
# The sanitizer and fuzz trees go without: their runtimes replace the same checks.
if(BIVORA_SANITIZE STREQUAL "" AND NOT BIVORA_FUZZ)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # Fortified calls need the optimiser; a Debug build (-O0) would only warn in every file.
  add_compile_options(
    "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
