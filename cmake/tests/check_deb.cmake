# Builds the Debian package once and reads it back with dpkg-deb.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CPACK} -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${BUILD_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(deb ${WORK_DIR}/kitchenshelf_${VERSION}_amd64.deb)
if(NOT result EQUAL 0 OR NOT EXISTS ${deb})
  message(FATAL_ERROR "cpack made no ${deb} (${result}):\n${out}\n${err}")
endif()

execute_process(COMMAND ${DPKG_DEB} --field ${deb} Package Version Architecture Depends
  OUTPUT_VARIABLE fields RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read ${deb}")
endif()
foreach(expected "Package: kitchenshelf" "Version: ${VERSION}" "Architecture: amd64"
                 "libqt6core6" "libqt6widgets6" "libqt6webenginewidgets6" "libqt6sql6"
                 "libespeak-ng1" "zlib1g" "libqt6sql6-sqlite" "libqt6sql6-psql" "libpq5" "fonts-noto-cjk"
                 "espeak-ng-data")
  string(FIND "${fields}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package control lacks '${expected}':\n${fields}")
  endif()
endforeach()

execute_process(COMMAND ${DPKG_DEB} --contents ${deb} OUTPUT_VARIABLE contents)
foreach(file
    ./usr/bin/kitchenshelf
    ./usr/bin/recipebinder
    ./usr/share/applications/kitchenshelf.desktop
    ./usr/share/applications/recipebinder.desktop
    ./usr/share/mime/packages/kitchenshelf.xml
    ./usr/share/metainfo/io.github.kitchenshelf.kitchenshelf.metainfo.xml
    ./usr/share/icons/hicolor/scalable/mimetypes/application-x-kitchenshelf-package.svg
    ./usr/share/kitchenshelf/data/cookbook.mdb
    ./usr/share/kitchenshelf/help/index.htm
    ./usr/share/kitchenshelf/Merlin.acs)
  string(FIND "${contents}" " ${file}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${file}:\n${contents}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
