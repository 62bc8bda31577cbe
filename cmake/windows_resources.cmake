# Gives a Windows executable the program's icon, its version and a manifest that
# asks for no administrator rights.
function(strongroom_windows_resources target description)
  set(RC_FILE_NAME "${target}.exe")
  set(RC_DESCRIPTION "${description}")
  set(RC_ICON "${PROJECT_SOURCE_DIR}/resources/image/logo.ico")
  set(RC_MANIFEST "${PROJECT_SOURCE_DIR}/resources/windows/program.manifest")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
