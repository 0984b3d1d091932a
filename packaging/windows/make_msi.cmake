# Makes the MSI of an installed folder with wixl: every file of STAGING is
# installed into Program Files\Quillfen, per machine; quillfen.exe gets a
# Start-menu shortcut with the icon; the installed programs list shows name,
# version, publisher and icon. CPack runs it after making the ZIP
# (windows_installer.cmake), on the folder it zipped; by hand:
#
#   cmake -DSTAGING=<folder> -DVERSION=<x.y.z> -DICON=<quillfen.ico>
#         -DOUTPUT=<file.msi> -DWIXL=<wixl> -DMSIBUILD=<msibuild> -P make_msi.cmake
cmake_minimum_required(VERSION 3.25)

if(DEFINED CPACK_TEMPORARY_DIRECTORY)
  set(STAGING ${CPACK_TEMPORARY_DIRECTORY})
  set(VERSION ${CPACK_PACKAGE_VERSION})
  set(ICON ${CPACK_QUILLFEN_ICON})
  set(OUTPUT ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi)
  set(WIXL ${CPACK_QUILLFEN_WIXL})
  set(MSIBUILD ${CPACK_QUILLFEN_MSIBUILD})
endif()
foreach(variable STAGING VERSION ICON OUTPUT WIXL MSIBUILD)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_msi.cmake: ${variable} is not set")
  endif()
endforeach()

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

# wixl takes sources relative to the folder it runs in, the staging folder.
file(RELATIVE_PATH ICON ${STAGING} ${ICON})
xml_escaped("${ICON}" ICON)
set(FILES)
set(COMPONENT_REFS)
add_msi_folder("" "          ")
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
set(wxs ${output_dir}/quillfen.wxs)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quillfen.wxs.in ${wxs} @ONLY)

file(REMOVE ${OUTPUT})
execute_process(COMMAND ${WIXL} --arch x64 --output ${OUTPUT} ${wxs}
                WORKING_DIRECTORY ${STAGING} RESULT_VARIABLE failed ERROR_VARIABLE wixl_output)
# wixl exits with 0 on some failures, leaving no package.
if(failed OR NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "wixl could not make ${OUTPUT}:\n${wixl_output}")
endif()

# wixl gives every package a random package code; one derived from what the
# package holds names the same package the same way each time it is made.
set(contents "${PRODUCT_CODE}")
foreach(file IN LISTS files)
  file(SHA256 ${STAGING}/${file} hash)
  string(APPEND contents " ${file} ${hash}")
endforeach()
file(SHA256 ${wxs} hash)
string(UUID package_code NAMESPACE ${PRODUCT_CODE} NAME "${contents} ${hash}" TYPE SHA1 UPPER)
execute_process(COMMAND ${MSIBUILD} ${OUTPUT} -s "Quillfen ${VERSION}" "${PUBLISHER}" "x64;1033"
                        "{${package_code}}"
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Made ${OUTPUT}")
