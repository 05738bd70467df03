# Merges the window designs of data/designs (each file as the program's
# design export writes it) into the one file a new database imports,
# "VavazModules.xml" beside the program.
#   cmake -DFOLDER=<data/designs> -DOUTPUT=<file> -P KxMergeDesigns.cmake
# The files are taken in name order; their bytes (ISO-8859-1) are kept.
file(GLOB _files "${FOLDER}/*.xml")
list(SORT _files)
set(_body "")
foreach(_file IN LISTS _files)
  file(READ "${_file}" _text)
  string(FIND "${_text}" "<VavazModules" _open)
  if(_open EQUAL -1)
    message(FATAL_ERROR "${_file}: no <VavazModules> element")
  endif()
  string(SUBSTRING "${_text}" ${_open} -1 _text)
  string(FIND "${_text}" ">" _gt)
  math(EXPR _gt "${_gt} + 1")
  string(SUBSTRING "${_text}" ${_gt} -1 _text)
  string(FIND "${_text}" "</VavazModules>" _close REVERSE)
  if(_close EQUAL -1)
    message(FATAL_ERROR "${_file}: the <VavazModules> element is not closed")
  endif()
  string(SUBSTRING "${_text}" 0 ${_close} _text)
  string(APPEND _body "${_text}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazModules Version=\"1.0\">${_body}</VavazModules>\r\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
