# Lays out the program folder as it sits on a drive: the programs, the files that
# ship beside them, and the KestrelVaultExt payload, a copy of the same program
# that protection leaves on every drive it protects.
#   cmake -DBIN=... -DDIST=... -DICON=... -DOUT=... -P bundle.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(program_files)
foreach(name Strongroom Strongroom.exe strongroom-cli strongroom-cli.exe)
  if(EXISTS ${BIN}/${name})
    list(APPEND program_files ${BIN}/${name})
  endif()
endforeach()
file(GLOB dist_files ${DIST}/*)
foreach(target_dir ${OUT} ${OUT}/KestrelVaultExt)
  file(COPY ${program_files} ${dist_files} ${ICON} DESTINATION ${target_dir})
  # The same lock icon for desktops whose icon themes take PNG only.
  file(COPY_FILE ${ICON_PNG} ${target_dir}/Lock.png)
endforeach()
message(STATUS "Program folder: ${OUT}")
