# Lays out the program folder as it sits on a drive: the programs and the files that
# ship beside them. The folder is itself the copy that protection leaves on every
# drive it protects (as KestrelVaultExt), so it is carried once. On Linux it carries what
# the programs load (CARRY names the script); the Windows programs, where they were
# built (WINDOWS_BIN), ride along so a drive protected on Linux opens on Windows.
# The programs' debug information stays in DEBUG, outside the folder.
#   cmake -DBIN=... -DDIST=... -DICON=... -DICON_PNG=... -DOUT=... -DDEBUG=...
#         [-DCARRY=...] [-DWINDOWS_BIN=...] -P bundle.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(program_files)
foreach(name Strongroom Strongroom.exe strongroom-cli strongroom-cli.exe)
  if(EXISTS ${BIN}/${name})
    list(APPEND program_files ${BIN}/${name})
  endif()
endforeach()
if(WINDOWS_BIN)
  foreach(name strongroom-cli.exe Strongroom.exe)
    if(EXISTS ${WINDOWS_BIN}/${name})
      list(APPEND program_files ${WINDOWS_BIN}/${name})
    else()
      message(WARNING "No ${name} in ${WINDOWS_BIN} (scripts/build-qt-windows.sh for the "
                      "window, then cmake --build --preset windows): the program folder "
                      "carries no ${name}")
    endif()
  endforeach()
endif()
file(GLOB dist_files ${DIST}/*)
file(COPY ${program_files} ${dist_files} ${ICON} DESTINATION ${OUT})
# The same lock icon for desktops whose icon themes take PNG only.
file(COPY_FILE ${ICON_PNG} ${OUT}/Lock.png)
if(CARRY)
  execute_process(COMMAND bash ${CARRY} ${OUT} ${DEBUG} COMMAND_ERROR_IS_FATAL ANY)
endif()
if(CARRY)
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/folder_sizes.sh ${OUT} COMMAND_ERROR_IS_FATAL ANY)
endif()
message(STATUS "Program folder: ${OUT}")
