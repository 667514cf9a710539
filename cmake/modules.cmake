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
