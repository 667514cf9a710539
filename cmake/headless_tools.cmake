# The command-line tools that never draw load no display, sound or windowing
# library (SDL and, through it, X11, Wayland, ALSA, PulseAudio; OpenGL; the
# sound decoder). They link the game's static libraries with lld, whose
# --as-needed keeps only the libraries that the code left after
# --gc-sections calls: the display layer is reached only through what it
# registers when a program starts the display (shim/win32/display_link.h).
# A build of shared libraries (the sanitizer build) links them as before:
# there every library comes with the game's, and the sanitizers' records of
# the globals keep the display code reachable.
set(TAV_HEADLESS_TOOLS mjsim mjskill mjhand mjdeal mjself mescheck mkarc mklist mklzss mkpack mksave mksysfile
  mktexfile mkxfile mklag mksound contact_sheet tavmonkey tav_demodata)
find_program(TAV_LLD NAMES ld.lld)
if(TAV_LLD AND NOT TAV_SHARED_LIBS AND NOT TAV_FUZZ)
  foreach(tool ${TAV_HEADLESS_TOOLS})
    target_link_options(${tool} PRIVATE -fuse-ld=lld -Wl,--as-needed)
  endforeach()
  if(TARGET test_tools)
    string(REPLACE ";" " " tools "${TAV_HEADLESS_TOOLS}")
    target_compile_definitions(test_tools PRIVATE "TAV_HEADLESS_TOOLS=\"${tools}\"")
  endif()
endif()
