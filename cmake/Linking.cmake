# Link settings that keep the build's many link steps short.
#  - The fastest linker Debian has here: mold, else lld, else the default (SVK_LINKER overrides:
#    mold, lld, bfd, gold or "default").
#  - A program is not linked again when only a shared library it links (libClaimKit.so) was; the
#    dynamic loader picks the new one up.

set(SVK_LINKER "" CACHE STRING "Linker for gcc's -fuse-ld (mold, lld, bfd, gold; empty: the fastest installed; default: the compiler's)")
if(SVK_LINKER STREQUAL "")
  find_program(SVK_MOLD_PROGRAM mold)
  find_program(SVK_LLD_PROGRAM ld.lld)
  if(SVK_MOLD_PROGRAM)
    set(svk_linker mold)
  elseif(SVK_LLD_PROGRAM)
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
