# The layers of the sources, each folder of src/ and tools/ one static library, lowest first:
# base; ui and bank; search (the engine); buffer, io, browse, select, app (the screens); the
# companion programs' libraries in tools/, which stand on the engine alone.

# The library of one layer folder (src/bank, tools/query, ...; FOLDER relative to the current
# CMakeLists.txt, "." by default). Its headers are included as "NAME/header.h", NAME the folder's
# name, through an include root of its own: a directory of the build tree that holds nothing but
# a link NAME to the folder. A target sees a layer's headers only when it links that layer,
# directly or through the layers that it links, so an include from a layer above fails to compile.
function(velmorandet_layer target)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 1)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR}/${ARGV1} ABSOLUTE)
  endif()
  get_filename_component(name ${folder} NAME)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    velmorandet_target(${target})
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# The targets a target links, directly or through the libraries it links (names of targets only).
function(velmorandet_link_closure target out)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(properties INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND properties LINK_LIBRARIES)
    endif()
    foreach(property IN LISTS properties)
      get_target_property(links ${current} ${property})
      if(links)
        foreach(link IN LISTS links)
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
          list(APPEND pending ${link})
        endforeach()
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Stops the configuration when one of the programs links a screen layer or the terminal library:
# the companion programs stand on the engine (base, bank, search) and their own libraries.
function(velmorandet_require_engine_only)
  set(screens velmorandet_ui velmorandet_ui_tty velmorandet_buffer velmorandet_io
      velmorandet_browse velmorandet_select velmorandet_app PkgConfig::NCURSESW)
  foreach(program IN LISTS ARGN)
    velmorandet_link_closure(${program} linked)
    foreach(screen IN LISTS screens)
      if(screen IN_LIST linked)
        message(FATAL_ERROR "${program} links ${screen}: a companion program links only the "
                            "engine (src/base, src/bank, src/search) and tools/")
      endif()
    endforeach()
  endforeach()
endfunction()
