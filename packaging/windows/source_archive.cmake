# Run at installation (licence_notices.cmake): makes Quillfen's source
# archive, the corresponding source of the program being packaged, and the
# NOTICES.txt that names it. The archive holds the files of the source tree
# as they are now (those git tracks, and new ones it does not ignore), under
# one top folder, so it is the source of what was just built even before it
# is committed; NOTICES.txt says which commit the tree is, and whether it has
# changes beyond it. The same tree gives the same archive to the byte: the
# files in byte order, each with SOURCE_DATE_EPOCH as its time, no owner, and
# modes that depend only on whether a file is executable.
#
# Takes QUILLFEN_SOURCE_DIR, QUILLFEN_SOURCE_ARCHIVE (the file to make),
# QUILLFEN_SOURCE_PREFIX (its top folder), QUILLFEN_NOTICES_TEMPLATE and
# QUILLFEN_NOTICES; SOURCE_DATE_EPOCH from the environment, as CPack has it,
# else the last commit's time.

find_program(git_program git)
find_program(tar_program tar)
find_program(gzip_program gzip)
if(NOT git_program OR NOT tar_program OR NOT gzip_program OR
   NOT EXISTS ${QUILLFEN_SOURCE_DIR}/.git)
  message(FATAL_ERROR "Quillfen's source archive is made from a git checkout, with git, tar and gzip")
endif()
function(git out_variable)
  execute_process(COMMAND ${git_program} ${ARGN} WORKING_DIRECTORY ${QUILLFEN_SOURCE_DIR}
                  OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out_variable} "${output}" PARENT_SCOPE)
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  git(epoch log -1 --format=%ct)
endif()
git(commit rev-parse HEAD)
git(changes status --porcelain --untracked-files=normal)
if(changes)
  set(QUILLFEN_SOURCE_REVISION "commit ${commit} with changes not yet committed")
else()
  set(QUILLFEN_SOURCE_REVISION "commit ${commit}")
endif()

# Files a checkout lacks (deleted, not yet committed) are not listed. git
# quotes a name with a control character, quote or backslash in it, which
# this project's names have none of.
git(listing -c core.quotePath=false ls-files --cached --others --exclude-standard)
if(listing MATCHES "(^|\n)\"" OR listing MATCHES ";")
  message(FATAL_ERROR "a file name in ${QUILLFEN_SOURCE_DIR} is not one the source archive can take")
endif()
string(REPLACE "\n" ";" listing "${listing}")
set(members)
foreach(file IN LISTS listing)
  if(EXISTS ${QUILLFEN_SOURCE_DIR}/${file} OR IS_SYMLINK ${QUILLFEN_SOURCE_DIR}/${file})
    list(APPEND members "${file}")
  endif()
endforeach()
list(REMOVE_DUPLICATES members)
list(SORT members)
set(member_list ${QUILLFEN_SOURCE_ARCHIVE}.members)
list(JOIN members "\n" member_text)
file(WRITE ${member_list} "${member_text}\n")

execute_process(
  COMMAND ${tar_program} --create --format=gnu --no-recursion --verbatim-files-from
          --files-from=${member_list} --mtime=@${epoch} --owner=0 --group=0 --numeric-owner
          --mode=u=rwX,go=rX "--transform=flags=r;s,^,${QUILLFEN_SOURCE_PREFIX}/,"
  COMMAND ${gzip_program} -n -9
  WORKING_DIRECTORY ${QUILLFEN_SOURCE_DIR} OUTPUT_FILE ${QUILLFEN_SOURCE_ARCHIVE}
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${member_list})
file(SHA256 ${QUILLFEN_SOURCE_ARCHIVE} QUILLFEN_SOURCE_ARCHIVE_SHA256)
configure_file(${QUILLFEN_NOTICES_TEMPLATE} ${QUILLFEN_NOTICES} @ONLY)
message(STATUS "Made ${QUILLFEN_SOURCE_ARCHIVE}")
