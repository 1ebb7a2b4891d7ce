# The hardening Debian builds its packages with: fortified C library calls,
# stack protector and stack clash protection, control-flow protection,
# relocations read-only and bound at start-up, position-independent
# executables. Every build that optimises gets them, so the tests run the
# code that ships; none of them touches the arithmetic. Each flag is tried
# first, so a compiler or target without it still builds.
option(MENUTRAVE_HARDENING "Build with Debian's hardening flags" ON)

if(MENUTRAVE_HARDENING AND NOT MENUTRAVE_SANITIZE AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckCXXCompilerFlag)
  include(CheckLinkerFlag)
  include(CheckPIESupported)

  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection
               -mbranch-protection=standard)
    string(MAKE_C_IDENTIFIER "MENUTRAVE_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      target_compile_options(menutrave_options INTERFACE ${flag})
    endif()
  endforeach()

  # Fortification works only with the optimiser on.
  target_compile_options(menutrave_options INTERFACE
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")

  check_linker_flag(CXX "LINKER:-z,relro,-z,now" MENUTRAVE_HAS_RELRO_NOW)
  if(MENUTRAVE_HAS_RELRO_NOW)
    target_link_options(menutrave_options INTERFACE "LINKER:-z,relro,-z,now")
  endif()
endif()
