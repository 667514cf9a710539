# Source globbing: every folder is a module; adding a file needs no edit here.
function(tav_glob_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  tav_mark_host_sources(${all})
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Files named *_host.cpp talk to the host (its clocks, its libraries' headers
# such as <chrono>, whose literals have no Shift-JIS form): their narrow
# literals stay UTF-8. Every other file compiles its literals to CP932.
function(tav_mark_host_sources)
  foreach(src ${ARGN})
    if(src MATCHES "_host\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-fexec-charset=UTF-8")
    endif()
  endforeach()
endfunction()

# clang (the fuzz build) cannot compile narrow literals to CP932: it compiles
# copies made by scripts/sjis_literals.py, whose literals spell the CP932
# bytes in escapes. tav_sjis_copies(OUT src...) makes a copy of each source
# under <build>/sjis/ (same relative path, so the copies of headers are found
# through <build>/sjis on the include path) and lists the copies in OUT. Host
# files (*_host.cpp) keep their UTF-8 literals and are listed as they are.
function(tav_sjis_copies out)
  find_program(TAV_PYTHON3 python3 REQUIRED)
  set(copies)
  set(pairs)
  set(made)
  foreach(src ${ARGN})
    if(src MATCHES "_host\\.cpp$")
      list(APPEND copies ${src})
      continue()
    endif()
    string(FIND ${src} ${CMAKE_BINARY_DIR}/ at)
    if(at EQUAL 0)
      file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${src})
    else()
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    endif()
    set(copy ${CMAKE_BINARY_DIR}/sjis/${rel})
    list(APPEND pairs ${src} ${copy})
    list(APPEND made ${copy})
    list(APPEND copies ${copy})
  endforeach()
  # One run for all (a process start costs more than a file); a copy whose
  # text stays is not written, so only what changed compiles again.
  add_custom_command(OUTPUT ${made}
    COMMAND ${TAV_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/sjis_literals.py ${pairs}
    DEPENDS ${ARGN} ${CMAKE_SOURCE_DIR}/scripts/sjis_literals.py
    COMMENT "Copying sources with their literals in CP932 escapes"
    VERBATIM)
  set(${out} ${copies} PARENT_SCOPE)
endfunction()
