# cmake -DFROM=folder -DTO=folder -P copy-changed.cmake
# Makes TO hold exactly the files of FROM. A file is copied only when its content differs,
# so an unchanged file keeps its time and nothing built from it is redone.
cmake_minimum_required(VERSION 3.21)
if(NOT FROM OR NOT TO)
  message(FATAL_ERROR "copy-changed.cmake needs -DFROM=<folder> -DTO=<folder>")
endif()
file(GLOB_RECURSE wanted RELATIVE "${FROM}" "${FROM}/*")
foreach(name IN LISTS wanted)
  get_filename_component(folder "${TO}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${FROM}/${name}" "${TO}/${name}" ONLY_IF_DIFFERENT)
endforeach()
file(GLOB_RECURSE present RELATIVE "${TO}" "${TO}/*")
foreach(name IN LISTS present)
  if(NOT name IN_LIST wanted)
    file(REMOVE "${TO}/${name}")
  endif()
endforeach()
