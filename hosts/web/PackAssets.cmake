# Fills DEST with the built assets the game reads, for the page's data package: everything in SOURCE
# but the single picture files that an atlas also holds. The game draws a packed picture from its page
# and opens a picture's own file only when no description names it, so those files (half of the folder:
# they are there for the benchmarks' naive renderer) would be downloaded and never read.
#
# Atlas pages are recompressed with optipng (lossless, colour type and bit depth kept, so every decoder
# gives the very same pixels); a page is redone only when its source changed (RECORDS keeps the hash of
# the source each packed page came from). Files of DEST that are no longer wanted are removed.
#
#   cmake -DSOURCE=DIR -DDEST=DIR -DRECORDS=DIR -DOPTIPNG=PROGRAM -DSTAMP=FILE -P PackAssets.cmake
cmake_minimum_required(VERSION 3.21)  # IN_LIST, file(COPY_FILE)
foreach(var SOURCE DEST RECORDS OPTIPNG STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PackAssets.cmake: ${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY "${DEST}" "${RECORDS}")

file(GLOB descriptions "${SOURCE}/*.atlas")
set(packed_pictures "")
foreach(description IN LISTS descriptions)
  file(STRINGS "${description}" lines REGEX "^picture ")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^picture ([^ ]+)" _ "${line}")
    list(APPEND packed_pictures "${CMAKE_MATCH_1}")
  endforeach()
endforeach()

file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
set(wanted "")
set(skipped 0)
foreach(name IN LISTS files)
  if(name IN_LIST packed_pictures)
    math(EXPR skipped "${skipped} + 1")
    continue()
  endif()
  list(APPEND wanted "${name}")
  if(name MATCHES "\\.atlas\\.[0-9]+\\.png$")
    file(SHA256 "${SOURCE}/${name}" sha)
    set(record "${RECORDS}/${name}.sha256")
    set(previous "")
    if(EXISTS "${record}" AND EXISTS "${DEST}/${name}")
      file(READ "${record}" previous)
    endif()
    if(NOT previous STREQUAL sha)
      file(REMOVE "${DEST}/${name}")
      execute_process(COMMAND "${OPTIPNG}" -quiet -o2 -nc -nb -strip all -out "${DEST}/${name}" "${SOURCE}/${name}"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0 OR NOT EXISTS "${DEST}/${name}")
        file(REMOVE "${DEST}/${name}")
        message(FATAL_ERROR "optipng failed on ${SOURCE}/${name} (${status})")
      endif()
      file(WRITE "${record}" "${sha}")
    endif()
  else()
    get_filename_component(folder "${DEST}/${name}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${SOURCE}/${name}" "${DEST}/${name}" ONLY_IF_DIFFERENT)
  endif()
endforeach()

file(GLOB_RECURSE present RELATIVE "${DEST}" "${DEST}/*")
foreach(name IN LISTS present)
  if(NOT name IN_LIST wanted)
    file(REMOVE "${DEST}/${name}")
  endif()
endforeach()
list(LENGTH wanted count)
message(STATUS "web data: ${count} files packed, ${skipped} single pictures left out (their atlases hold them)")
file(WRITE "${STAMP}" "${count}\n")
