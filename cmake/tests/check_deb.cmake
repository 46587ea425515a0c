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
    ./usr/share/kitchenshelf/Merlin.acs
    ./usr/share/man/man1/kitchenshelf.1.gz
    ./usr/share/man/man1/recipebinder.1.gz
    ./usr/share/doc/kitchenshelf/copyright
    ./usr/share/doc/kitchenshelf/changelog.gz)
  string(FIND "${contents}" " ${file}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${file}:\n${contents}")
  endif()
endforeach()

# Debian's own checks of a package; any error fails the test. Its
# warnings are shown for a reader of the log.
execute_process(COMMAND ${LINTIAN} --fail-on error --no-tag-display-limit ${deb}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "lintian:\n${out}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lintian found errors (${result}):\n${out}\n${err}")
endif()

# The programs as packaged carry Debian's hardening: relocations read-only
# and bound at start, a stack protector and fortified library calls.
if(HARDENED)
  execute_process(COMMAND ${DPKG_DEB} -x ${deb} ${WORK_DIR}/tree RESULT_VARIABLE result)
  set(both)
  foreach(program kitchenshelf recipebinder)
    set(binary ${WORK_DIR}/tree/usr/bin/${program})
    execute_process(COMMAND ${READELF} --wide --dynamic --program-headers --dyn-syms ${binary}
      OUTPUT_VARIABLE elf RESULT_VARIABLE result)
    foreach(mark "GNU_RELRO" "BIND_NOW" "__stack_chk_fail")
      string(FIND "${elf}" "${mark}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${program} is built without hardening: no ${mark} in it")
      endif()
    endforeach()
    string(APPEND both "${elf}")
  endforeach()
  # A program may happen to make no call the C library fortifies; the two
  # together do (the editor's console output, for one).
  string(FIND "${both}" "_chk@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the programs are built without fortified calls (_FORTIFY_SOURCE)")
  endif()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
