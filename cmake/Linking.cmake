# Link settings that keep the build's many link steps short.
#  - lld where it is installed (scripts/setup installs it), else the default (SVK_LINKER overrides:
#    lld, mold, bfd, gold or "default"). Not mold, though it links faster: Debian's mold (1.10) may
#    start the range the loader makes read-only after relocation with a thread-local byte alone in
#    the page before the first writable one, which nothing maps; the loader then refuses the
#    program ("cannot apply additional memory protection after relocation: Cannot allocate
#    memory"), and a one-line change elsewhere decides whether it does. lld starts that range with
#    the writable segment. tests/buildchecks checks every program and library the build links.
#  - A program is not linked again when only a shared library it links (libClaimKit.so) was; the
#    dynamic loader picks the new one up.

set(SVK_LINKER "" CACHE STRING "Linker for gcc's -fuse-ld (lld, mold, bfd, gold; empty: lld where installed; default: the compiler's)")
if(SVK_LINKER STREQUAL "")
  find_program(SVK_LLD_PROGRAM ld.lld)
  if(SVK_LLD_PROGRAM)
    set(svk_linker lld)
  else()
    set(svk_linker default)
  endif()
else()
  set(svk_linker "${SVK_LINKER}")
endif()
if(NOT svk_linker STREQUAL "default")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${svk_linker}" SVK_LINKER_${svk_linker}_WORKS)
  if(SVK_LINKER_${svk_linker}_WORKS)
    add_link_options("-fuse-ld=${svk_linker}")
  else()
    message(STATUS "The linker ${svk_linker} does not work with ${CMAKE_CXX_COMPILER}; using the default")
  endif()
endif()

set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
