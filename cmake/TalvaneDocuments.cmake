# The shipped documents, with their links mended for where they are
# installed. In the source tree README.md links to docs/hosts.md,
# docs/hosts.md to ../bindings, and so on; an installed tree lays the
# documents out otherwise (doc/ in a Windows zip, one folder a package on
# Debian, the licence as Debian's copyright file), and ships only some.
# So each document is installed through
#
#   talvane_document(SOURCE <file in the source tree> DESTINATION <folder>
#                    COMPONENT <component> [RENAME <name>] [FROM <file>])
#
# (FROM: the file that stands in the package for SOURCE, such as Debian's
# copyright for LICENSE), and once every document is known,
# talvane_install_documents() writes each Markdown file's installed copy
# into the build tree: a relative link whose target is installed where the
# document's readers will also have it points to that place; any other
# becomes its plain text. Nothing else in a document changes. The copies
# are written at configure time, and a change to a document configures
# again.
#
# Which components a document may link to: on Debian (TALVANE_DEBIAN_LAYOUT)
# each component is a package of its own, and libtalvane-dev depends on
# libtalvane1; a subproject's host may ship one component alone. There a
# Runtime or Tool document links within its own component, a Development
# document also to the runtime's. Talvane's own installs and packages
# otherwise hold every component, and each document links to all of them.
# cmake/check_links.py checks the result in every package.

define_property(GLOBAL PROPERTY TALVANE_DOCUMENT_ENTRIES
  BRIEF_DOCS "Installed documents: component|source|installed path")
define_property(GLOBAL PROPERTY TALVANE_DOCUMENT_PAGES
  BRIEF_DOCS "Markdown documents to install: component|source|destination|name")

function(talvane_document)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "SOURCE;DESTINATION;COMPONENT;RENAME;FROM" "")
  if(NOT arg_RENAME)
    get_filename_component(arg_RENAME "${arg_SOURCE}" NAME)
  endif()
  if(NOT arg_FROM)
    set(arg_FROM ${PROJECT_SOURCE_DIR}/${arg_SOURCE})
  endif()
  if(arg_DESTINATION STREQUAL ".")
    set(installed ${arg_RENAME})
  else()
    set(installed ${arg_DESTINATION}/${arg_RENAME})
  endif()
  set_property(GLOBAL APPEND PROPERTY TALVANE_DOCUMENT_ENTRIES "${arg_COMPONENT}|${arg_SOURCE}|${installed}")
  if(arg_RENAME MATCHES "\\.md$")
    set_property(GLOBAL APPEND PROPERTY TALVANE_DOCUMENT_PAGES
      "${arg_COMPONENT}|${arg_SOURCE}|${arg_DESTINATION}|${arg_RENAME}")
  else()
    install(FILES ${arg_FROM} DESTINATION ${arg_DESTINATION} RENAME ${arg_RENAME} COMPONENT ${arg_COMPONENT})
  endif()
endfunction()

# The components whose documents a document of COMPONENT may link to.
function(talvane_document_reach out component)
  if(NOT TALVANE_DEBIAN_LAYOUT AND TALVANE_IS_TOP_LEVEL)
    set(${out} Talvane_Runtime Talvane_Development Talvane_Tool PARENT_SCOPE)
  elseif(component STREQUAL "Talvane_Development")
    set(${out} Talvane_Development Talvane_Runtime PARENT_SCOPE)
  else()
    set(${out} ${component} PARENT_SCOPE)
  endif()
endfunction()

# The relative path from the folder FROM to the installed path TO (both
# under the prefix, or absolute); empty when one is absolute and the other
# is not, as the prefix is known only at install time.
function(talvane_document_path out from to)
  if(IS_ABSOLUTE "${from}" AND IS_ABSOLUTE "${to}")
    file(RELATIVE_PATH path "${from}" "${to}")
  elseif(NOT IS_ABSOLUTE "${from}" AND NOT IS_ABSOLUTE "${to}")
    file(RELATIVE_PATH path "/prefix/${from}" "/prefix/${to}")
  else()
    set(path "")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Where the link TARGET of the document SOURCE (both as in the source
# tree) lies once installed, as seen from the folder DESTINATION, among
# the ENTRIES the document may reach; empty when it is not installed
# there. A folder is found when a file under it is installed under a folder
# of the same layout.
function(talvane_document_target out source destination target entries)
  string(FIND "${target}" "#" hash)
  if(hash EQUAL -1)
    set(anchor "")
    set(path "${target}")
  else()
    string(SUBSTRING "${target}" ${hash} -1 anchor)
    string(SUBSTRING "${target}" 0 ${hash} path)
  endif()
  get_filename_component(source_dir "${source}" DIRECTORY)
  get_filename_component(wanted "${path}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}/${source_dir}")
  file(RELATIVE_PATH wanted "${PROJECT_SOURCE_DIR}" "${wanted}")
  set(found "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 1 entry_source)
    list(GET fields 2 entry_installed)
    if(entry_source STREQUAL wanted)
      set(found "${entry_installed}")
      break()
    endif()
    # A folder: bindings -> bindings/csharp/Talvane.cs installed as
    # X/csharp/Talvane.cs, so bindings is X.
    string(LENGTH "${wanted}/" length)
    string(SUBSTRING "${entry_source}" 0 ${length} head)
    if(head STREQUAL "${wanted}/")
      string(SUBSTRING "${entry_source}" ${length} -1 below)
      string(LENGTH "${entry_installed}" installed_length)
      string(LENGTH "/${below}" below_length)
      math(EXPR cut "${installed_length} - ${below_length}")
      if(cut GREATER 0)
        string(SUBSTRING "${entry_installed}" ${cut} -1 tail)
        if(tail STREQUAL "/${below}")
          string(SUBSTRING "${entry_installed}" 0 ${cut} found)
          break()
        endif()
      endif()
    endif()
  endforeach()
  set(result "")
  if(NOT found STREQUAL "")
    talvane_document_path(relative "${destination}" "${found}")
    if(NOT relative STREQUAL "")
      set(result "${relative}${anchor}")
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The text of the document SOURCE as installed in DESTINATION: each
# relative link outside code blocks mended or made plain text.
function(talvane_document_text out source destination entries)
  file(READ "${PROJECT_SOURCE_DIR}/${source}" rest)
  set(text "")
  set(in_fence OFF)
  set(link "(!?)\\[([^]\n]*)\\]\\(([^) \n]*)\\)")
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
      set(line "${rest}")
      set(rest "")
    else()
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${rest}" 0 ${end} line)
      string(SUBSTRING "${rest}" ${end} -1 rest)
    endif()
    if(line MATCHES "^ *(```|~~~)")
      if(in_fence)
        set(in_fence OFF)
      else()
        set(in_fence ON)
      endif()
    endif()
    if(in_fence)
      string(APPEND text "${line}")
      continue()
    endif()
    set(done "")
    while(line MATCHES "${link}")
      set(whole "${CMAKE_MATCH_0}")
      set(words "${CMAKE_MATCH_2}")
      set(target "${CMAKE_MATCH_3}")
      string(FIND "${line}" "${whole}" at)
      string(SUBSTRING "${line}" 0 ${at} head)
      string(LENGTH "${whole}" length)
      math(EXPR after "${at} + ${length}")
      string(SUBSTRING "${line}" ${after} -1 line)
      if(target MATCHES "^([A-Za-z][A-Za-z0-9+.-]*:|#|/)" OR target STREQUAL "")
        set(whole_new "${whole}")  # a URL, an anchor of this page, an absolute path
      else()
        talvane_document_target(moved "${source}" "${destination}" "${target}" "${entries}")
        if(moved STREQUAL "")
          set(whole_new "${words}")
        else()
          string(REPLACE "](${target})" "](${moved})" whole_new "${whole}")
        endif()
      endif()
      string(APPEND done "${head}${whole_new}")
    endwhile()
    string(APPEND text "${done}${line}")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(talvane_install_documents)
  get_property(entries GLOBAL PROPERTY TALVANE_DOCUMENT_ENTRIES)
  get_property(pages GLOBAL PROPERTY TALVANE_DOCUMENT_PAGES)
  set(index 0)
  foreach(page IN LISTS pages)
    string(REPLACE "|" ";" fields "${page}")
    list(GET fields 0 component)
    list(GET fields 1 source)
    list(GET fields 2 destination)
    list(GET fields 3 name)
    talvane_document_reach(reach ${component})
    # The document's own component first: its own copy of a file that
    # several packages carry (Debian's copyright) before another's.
    set(reachable "")
    foreach(other IN LISTS component reach)
      foreach(entry IN LISTS entries)
        if(entry MATCHES "^${other}\\|" AND NOT entry IN_LIST reachable)
          list(APPEND reachable "${entry}")
        endif()
      endforeach()
    endforeach()
    talvane_document_text(text "${source}" "${destination}" "${reachable}")
    math(EXPR index "${index} + 1")
    set(copy ${PROJECT_BINARY_DIR}/documents/${index}/${name})
    file(WRITE ${copy}.new "${text}")
    file(COPY_FILE ${copy}.new ${copy} ONLY_IF_DIFFERENT)
    file(REMOVE ${copy}.new)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
    install(FILES ${copy} DESTINATION ${destination} COMPONENT ${component})
  endforeach()
endfunction()
