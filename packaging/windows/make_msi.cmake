# Makes the MSI of an installed folder with wixl: every file of STAGING is
# installed into Program Files\Quillfen, per machine; quillfen.exe gets a
# Start-menu shortcut with the icon; the installed programs list shows name,
# version, publisher, icon, size and folder. CPack runs it after making the
# ZIP (windows_installer.cmake), on the folder it zipped; by hand:
#
#   cmake -DSTAGING=<folder> -DVERSION=<x.y.z> -DICON=<quillfen.ico>
#         -DOUTPUT=<file.msi> -DWIXL=<wixl> -DMSIBUILD=<msibuild>
#         [-DSOURCE_DATE_EPOCH=<seconds>] -P make_msi.cmake
#
# The same files, version and SOURCE_DATE_EPOCH (from the environment when
# not given) make the same MSI to the byte: wixl stamps the package with the
# time it runs and each file of the cabinet with the file's modification
# time, both replaced here by SOURCE_DATE_EPOCH.
cmake_minimum_required(VERSION 3.25)

if(DEFINED CPACK_TEMPORARY_DIRECTORY)
  set(STAGING ${CPACK_TEMPORARY_DIRECTORY})
  set(VERSION ${CPACK_PACKAGE_VERSION})
  set(ICON ${CPACK_QUILLFEN_ICON})
  set(OUTPUT ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi)
  set(WIXL ${CPACK_QUILLFEN_WIXL})
  set(MSIBUILD ${CPACK_QUILLFEN_MSIBUILD})
endif()
if(NOT DEFINED SOURCE_DATE_EPOCH AND DEFINED ENV{SOURCE_DATE_EPOCH})
  set(SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
endif()
foreach(variable STAGING VERSION ICON OUTPUT WIXL MSIBUILD SOURCE_DATE_EPOCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_msi.cmake: ${variable} is not set")
  endif()
endforeach()
if(NOT SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "make_msi.cmake: SOURCE_DATE_EPOCH is not a number of seconds: '${SOURCE_DATE_EPOCH}'")
endif()

# Fixed for good: Windows Installer knows the versions of one program by it,
# which is what lets a new version replace an older one.
set(UPGRADE_CODE 86E1ACB5-BD83-4FF6-816B-07FA7A11A226)
# One product code per version, the same every time that version is made.
string(UUID PRODUCT_CODE NAMESPACE ${UPGRADE_CODE} NAME "Quillfen ${VERSION}" TYPE SHA1 UPPER)
set(PUBLISHER "Quillfen maintainers")

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGING} ${STAGING}/*)
list(SORT files)
if(NOT "quillfen.exe" IN_LIST files)
  message(FATAL_ERROR "make_msi.cmake: no quillfen.exe at the top of ${STAGING}")
endif()

function(msi_identifier prefix path out_variable)
  string(MAKE_C_IDENTIFIER "${path}" identifier)
  set(${out_variable} ${prefix}_${identifier} PARENT_SCOPE)
endfunction()

function(xml_escaped text out_variable)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out_variable} "${text}" PARENT_SCOPE)
endfunction()

# The elements of one folder of the staging tree ("" for its top): a
# component for each file (component GUIDs follow from the installed path,
# so they stay the same from one version to the next), then each subfolder.
# Appends to the variables FILES and COMPONENT_REFS of the caller.
function(add_msi_folder folder indent)
  set(subfolders)
  foreach(file IN LISTS files)
    get_filename_component(parent "${file}" DIRECTORY)
    if(parent STREQUAL folder)
      msi_identifier(file "${file}" id)
      xml_escaped("${file}" source)
      string(APPEND FILES "${indent}<Component Id=\"${id}\" Guid=\"*\" Win64=\"yes\">\n"
                          "${indent}  <File Id=\"${id}\" Source=\"${source}\" KeyPath=\"yes\"/>\n")
      if(file STREQUAL "quillfen.exe")
        string(APPEND FILES
          "${indent}  <Shortcut Id=\"start_menu_shortcut\" Directory=\"ProgramMenuFolder\""
          " Name=\"Quillfen\" Target=\"[#${id}]\" WorkingDirectory=\"INSTALLDIR\" Icon=\"quillfen.ico\"/>\n")
      endif()
      string(APPEND FILES "${indent}</Component>\n")
      string(APPEND COMPONENT_REFS "      <ComponentRef Id=\"${id}\"/>\n")
    else()
      # The subfolder of this folder that holds the file, if any.
      if(folder STREQUAL "")
        set(below "${parent}")
      else()
        string(FIND "${parent}/" "${folder}/" at)
        if(NOT at EQUAL 0)
          continue()
        endif()
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${parent}" ${length} -1 below)
      endif()
      string(REGEX MATCH "^[^/]+" subfolder "${below}")
      if(folder STREQUAL "")
        list(APPEND subfolders "${subfolder}")
      else()
        list(APPEND subfolders "${folder}/${subfolder}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES subfolders)
  foreach(subfolder IN LISTS subfolders)
    msi_identifier(folder "${subfolder}" id)
    get_filename_component(name "${subfolder}" NAME)
    xml_escaped("${name}" name)
    string(APPEND FILES "${indent}<Directory Id=\"${id}\" Name=\"${name}\">\n")
    add_msi_folder("${subfolder}" "${indent}  ")
    string(APPEND FILES "${indent}</Directory>\n")
  endforeach()
  set(FILES "${FILES}" PARENT_SCOPE)
  set(COMPONENT_REFS "${COMPONENT_REFS}" PARENT_SCOPE)
endfunction()

# The installed programs list shows the size in KiB.
set(bytes 0)
foreach(file IN LISTS files)
  file(SIZE ${STAGING}/${file} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR ARP_SIZE "(${bytes} + 1023) / 1024")

# wixl takes sources relative to the folder it runs in, the staging folder.
set(icon_file ${ICON})
file(RELATIVE_PATH ICON ${STAGING} ${ICON})
xml_escaped("${ICON}" ICON)
set(FILES)
set(COMPONENT_REFS)
add_msi_folder("" "          ")
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
set(wxs ${output_dir}/quillfen.wxs)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quillfen.wxs.in ${wxs} @ONLY)

# The cabinet records each file's modification time as a local time.
execute_process(COMMAND touch -h -d @${SOURCE_DATE_EPOCH} ${files}
                WORKING_DIRECTORY ${STAGING} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${WIXL} --arch x64 --output ${OUTPUT} ${wxs}
                WORKING_DIRECTORY ${STAGING} RESULT_VARIABLE failed ERROR_VARIABLE wixl_output)
# wixl exits with 0 on some failures, leaving no package.
if(failed OR NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "wixl could not make ${OUTPUT}:\n${wixl_output}")
endif()

# wixl gives every package a random package code; one derived from what the
# package holds names the same package the same way each time it is made.
# The icon counts by its bytes, not by the path the package took it from.
set(contents "${PRODUCT_CODE}")
foreach(file IN LISTS files)
  file(SHA256 ${STAGING}/${file} hash)
  string(APPEND contents " ${file} ${hash}")
endforeach()
file(READ ${wxs} wxs_text)
string(REPLACE "SourceFile=\"${ICON}\"" "" wxs_text "${wxs_text}")
string(SHA256 hash "${wxs_text}")
file(SHA256 ${icon_file} icon_hash)
string(UUID package_code NAMESPACE ${PRODUCT_CODE} NAME "${contents} ${hash} ${icon_hash}" TYPE SHA1 UPPER)
# And its creation and last-saved times (summary properties 12 and 13) are
# SOURCE_DATE_EPOCH, given as msibuild reads a summary table: a local time.
set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
string(TIMESTAMP package_time "%Y/%m/%d %H:%M:%S" UTC)
set(summary_table ${output_dir}/_SummaryInformation.idt)
file(WRITE ${summary_table} "PropertyId\tValue\r\ni2\tl255\r\n_SummaryInformation\tPropertyId\r\n"
                            "12\t${package_time}\r\n13\t${package_time}\r\n")
execute_process(COMMAND ${MSIBUILD} ${OUTPUT} -s "Quillfen ${VERSION}" "${PUBLISHER}" "x64;1033"
                        "{${package_code}}"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${MSIBUILD} ${OUTPUT} -i ${summary_table}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${summary_table})
message(STATUS "Made ${OUTPUT}")
