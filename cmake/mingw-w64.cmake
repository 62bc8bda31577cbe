# The windows preset: MinGW-w64 compilers, and the static Qt for Windows that
# scripts/build-qt-windows.sh keeps in its cache, when there is one.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)

foreach(cache /var/cache/strongroom-qt-windows "$ENV{XDG_CACHE_HOME}/strongroom-qt-windows"
        "$ENV{HOME}/.cache/strongroom-qt-windows")
  if(EXISTS "${cache}/current/lib/cmake/Qt6/Qt6Config.cmake")
    get_filename_component(STRONGROOM_QT_WINDOWS "${cache}/current" REALPATH)
    break()
  endif()
endforeach()
if(STRONGROOM_QT_WINDOWS)
  # Package lookups stay inside the find roots, so the Qt prefix must be one.
  list(APPEND CMAKE_FIND_ROOT_PATH ${STRONGROOM_QT_WINDOWS})
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
