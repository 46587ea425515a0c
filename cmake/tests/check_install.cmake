# Installs the build into a fresh prefix and starts the installed programs
# as a new user would: an empty home, no library anywhere yet.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(home ${WORK_DIR}/home)
file(MAKE_DIRECTORY ${home} ${WORK_DIR}/downloads)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()

foreach(file
    bin/kitchenshelf
    bin/recipebinder
    share/kitchenshelf/data/cookbook.mdb
    share/kitchenshelf/data/Style.txt
    share/kitchenshelf/style/softgreen.css
    share/kitchenshelf/front/front.htm
    share/kitchenshelf/help/index.htm
    share/kitchenshelf/packages/jiachang-xiaochao.cpk
    share/kitchenshelf/Merlin.acs
    share/applications/kitchenshelf.desktop
    share/applications/recipebinder.desktop
    share/mime/packages/kitchenshelf.xml
    share/metainfo/io.github.kitchenshelf.kitchenshelf.metainfo.xml
    share/icons/hicolor/scalable/apps/kitchenshelf.svg
    share/icons/hicolor/48x48/apps/kitchenshelf.png
    share/icons/hicolor/256x256/apps/recipebinder.png
    share/icons/hicolor/32x32/mimetypes/application-x-kitchenshelf-package.png)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(stray bin/data bin/help bin/Merlin.acs share/kitchenshelf/style/temp.css share/kitchenshelf/cookbook.ini)
  if(EXISTS ${prefix}/${stray})
    message(FATAL_ERROR "installed but should not be: ${stray}")
  endif()
endforeach()

set(run ${CMAKE_COMMAND} -E env --unset=KITCHENSHELF_HOME --unset=XDG_DATA_HOME --unset=XDG_CONFIG_HOME
        HOME=${home} QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LANG=C.UTF-8)
set(library ${home}/.local/share/kitchenshelf)

# The viewer seeds the per-user folder and shows the sample library; Qt's
# dialogs speak Chinese even on a system set to another language.
execute_process(COMMAND ${run} ${prefix}/bin/kitchenshelf --quit-after-start
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
if(NOT result EQUAL 0 OR NOT out MATCHES "library: ${library}/\nindex groups: [1-9][0-9]*\nlocale: zh_CN")
  message(FATAL_ERROR "the installed viewer did not start on the seeded library (${result}):\n${out}\n${err}")
endif()
foreach(file data/cookbook.mdb style/softgreen.css packages/jiachang-xiaochao.cpk front/front.htm)
  if(NOT EXISTS ${library}/${file})
    message(FATAL_ERROR "the per-user folder was not seeded with ${file}")
  endif()
endforeach()

# A package from a download folder is copied into the library and shown.
configure_file(${prefix}/share/kitchenshelf/packages/guangdong-tang.cpk
               ${WORK_DIR}/downloads/tang.cpk COPYONLY)
execute_process(COMMAND ${run} ${prefix}/bin/kitchenshelf --quit-after-start ${WORK_DIR}/downloads/tang.cpk
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
if(NOT result EQUAL 0 OR NOT out MATCHES "package: tang.cpk\n状态：未导入" OR NOT EXISTS ${library}/packages/tang.cpk)
  message(FATAL_ERROR "the installed viewer did not take the package (${result}):\n${out}\n${err}")
endif()

# The editor opens a package given on its command line.
execute_process(COMMAND ${run} ${prefix}/bin/recipebinder --quit-after-start ${WORK_DIR}/downloads/tang.cpk
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT result EQUAL 0 OR NOT out MATCHES "package: .+")
  message(FATAL_ERROR "the installed editor did not open the package (${result}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
