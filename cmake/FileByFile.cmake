# corvel_compile_file_by_file(<folder>...): every target made in the folders given (relative to
# the project's root) and in the folders below them compiles file by file, whatever
# CMAKE_UNITY_BUILD says. Test and benchmark files keep their helpers in anonymous namespaces
# under the same short names, which one unit per target would make clash. Call it once every
# folder has been added.
function(corvel_compile_file_by_file)
  set(roots "")
  foreach(folder IN LISTS ARGN)
    list(APPEND roots "${PROJECT_SOURCE_DIR}/${folder}")
  endforeach()
  set(pending "${PROJECT_SOURCE_DIR}")
  while(pending)
    list(POP_FRONT pending dir)
    get_property(below DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${below})
    foreach(root IN LISTS roots)
      cmake_path(IS_PREFIX root "${dir}" NORMALIZE inside)
      if(inside)
        get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        if(targets)
          set_property(TARGET ${targets} PROPERTY UNITY_BUILD OFF)
        endif()
        break()
      endif()
    endforeach()
  endwhile()
endfunction()
