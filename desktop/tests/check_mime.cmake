# Builds a MIME database from the package type alone and checks that it
# knows *.cpk by name, with its icon.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/packages)
configure_file(${MIME_XML} ${WORK_DIR}/packages/kitchenshelf.xml COPYONLY)
# The database's own folder must be one the desktop searches, or the tool
# says so on its error output.
get_filename_component(data_dir ${WORK_DIR} DIRECTORY)
set(ENV{XDG_DATA_DIRS} ${data_dir})
set(ENV{XDG_DATA_HOME} ${data_dir})
execute_process(COMMAND ${UPDATE_MIME_DATABASE} ${WORK_DIR}
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR errors)
  message(FATAL_ERROR "update-mime-database refused the package type: ${errors}")
endif()
file(READ ${WORK_DIR}/globs2 globs)
if(NOT globs MATCHES "application/x-kitchenshelf-package:\\*\\.cpk")
  message(FATAL_ERROR "no *.cpk glob in the built database:\n${globs}")
endif()
file(READ ${WORK_DIR}/icons icons)
if(NOT icons MATCHES "application/x-kitchenshelf-package:application-x-kitchenshelf-package")
  message(FATAL_ERROR "the package type has no icon:\n${icons}")
endif()
