# The documents that are installed, found by following their links.
#
#   include(cmake/documents.cmake)
#   vantaris_install_documents(README.md DESTINATION share/doc/vantaris)
#
#   cmake -DMARKDOWN=FILE -P cmake/documents.cmake
#       prints the relative links of the Markdown FILE, one a line
#       (tools/check_packages.sh checks with it that they resolve once installed)
#
# A link counts when it is relative: inline links and images ([text](target),
# ![alt](target)), reference definitions ([name]: target) and HTML src= and
# href=, outside code blocks and code spans. A link with a scheme (https:,
# mailto:), an absolute path or only a #fragment leads elsewhere; the fragment
# of any other is dropped.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# markdown_links(FILE OUT): the relative link targets of the Markdown FILE, in
# the order they stand, in OUT.
function(markdown_links file out)
  file(READ "${file}" text)
  # Fenced code blocks: from a line opening with ``` or ~~~ to the next such line.
  string(PREPEND text "\n")
  string(REGEX REPLACE "\n[ ]*(```|~~~)" "\n```" text "${text}")
  set(prose "")
  while(TRUE)
    string(FIND "${text}" "\n```" open)
    if(open EQUAL -1)
      string(APPEND prose "${text}")
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${open} before)
    string(APPEND prose "${before}\n")
    math(EXPR after "${open} + 4")
    string(SUBSTRING "${text}" ${after} -1 text)
    string(FIND "${text}" "\n```" close)
    if(close EQUAL -1)
      break()
    endif()
    math(EXPR after "${close} + 4")
    string(SUBSTRING "${text}" ${after} -1 text)
    # The rest of the closing fence's line.
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" ${end} -1 text)
  endwhile()
  string(REGEX REPLACE "`[^`]*`" "" prose "${prose}")

  # The matches are taken without their brackets: a bracket in a list element
  # would join it to the next.
  set(targets "")
  string(REPLACE "](" " LINK(" prose "${prose}")
  string(REGEX MATCHALL " LINK\\([^)]*\\)" inline "${prose}")
  foreach(link IN LISTS inline)
    string(REGEX REPLACE "^ LINK\\([ \t\n]*(<[^>]*>|[^ \t\n)]*).*$" "\\1" target "${link}")
    string(REGEX REPLACE "^<(.*)>$" "\\1" target "${target}")
    list(APPEND targets "${target}")
  endforeach()
  string(REGEX REPLACE "\n[ ]?[ ]?[ ]?\\[[^]\n]+\\]:[ \t]*<?" "\n DEFINITION:" prose "${prose}")
  string(REGEX MATCHALL "\n DEFINITION:[^ \t\n>]+" definitions "${prose}")
  foreach(link IN LISTS definitions)
    string(REGEX REPLACE "^\n DEFINITION:" "" target "${link}")
    list(APPEND targets "${target}")
  endforeach()
  string(REGEX MATCHALL "(src|href)=\"[^\"]*\"" attributes "${prose}")
  foreach(link IN LISTS attributes)
    string(REGEX REPLACE "^[a-z]+=\"([^\"]*)\"$" "\\1" target "${link}")
    list(APPEND targets "${target}")
  endforeach()

  set(relative "")
  foreach(target IN LISTS targets)
    string(REGEX REPLACE "[#?].*$" "" target "${target}")
    string(REPLACE "%20" " " target "${target}")
    if(target STREQUAL "" OR target MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:" OR target MATCHES "^/")
      continue()
    endif()
    list(APPEND relative "${target}")
  endforeach()
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()

# vantaris_install_documents(FIRST DESTINATION DIR MANUAL PATH [SOURCE_ONLY PAGE...]):
# installs the Markdown page FIRST (relative to the source directory) under
# DIR, and every file of the project that it links to, and so on through the
# pages linked, each at its path relative to the source directory, so that
# a relative link works in the installed tree as in the clone. The pages are
# installed as the installed tree needs them: a link to a man page (a name
# ending in .1 to .9) leads to the installed manual, PATH (relative to the
# install prefix, like DIR); a link to a SOURCE_ONLY page (the developers'
# documents) keeps its text and loses its link, and the page is not
# installed; and what a page says only of the clone is left out
# (installed_text). A link that leads to no file of the project installs
# nothing, and the package check reports it.
function(vantaris_install_documents first)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESTINATION;MANUAL" "SOURCE_ONLY")
  set(pages "${first}")
  set(files "${first}")
  while(pages)
    list(POP_FRONT pages page)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${page})
    markdown_links(${PROJECT_SOURCE_DIR}/${page} targets)
    cmake_path(GET page PARENT_PATH page_dir)
    foreach(target IN LISTS targets)
      cmake_path(APPEND page_dir "${target}" OUTPUT_VARIABLE path)
      cmake_path(NORMAL_PATH path)
      if(path MATCHES "^\\.\\./" OR path MATCHES "\\.[1-9]$" OR path IN_LIST files
         OR path IN_LIST arg_SOURCE_ONLY
         OR NOT EXISTS ${PROJECT_SOURCE_DIR}/${path} OR IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${path})
        continue()
      endif()
      list(APPEND files "${path}")
      if(path MATCHES "\\.md$")
        list(APPEND pages "${path}")
      endif()
    endforeach()
  endwhile()
  foreach(path IN LISTS files)
    cmake_path(GET path PARENT_PATH dir)
    set(installed ${PROJECT_SOURCE_DIR}/${path})
    if(path MATCHES "\\.md$")
      installed_page(${path} "${arg_DESTINATION}" "${arg_MANUAL}" "${arg_SOURCE_ONLY}" installed)
    endif()
    install(FILES ${installed} DESTINATION ${arg_DESTINATION}/${dir})
  endforeach()
endfunction()

# installed_text(TEXT OUT): TEXT as installed: a part between a line
# "<!-- in the source only -->" and a line "<!-- end -->" is left out (what
# is about the clone: building, testing), and a comment
# "<!-- once installed" ... "-->" gives its lines instead.
function(installed_text text out)
  foreach(kind IN ITEMS source installed)
    if(kind STREQUAL "source")
      set(open "<!-- in the source only -->\n")
      set(close "<!-- end -->\n")
    else()
      set(open "<!-- once installed\n")
      set(close "-->\n")
    endif()
    while(TRUE)
      split_at("${text}" "${open}" before rest)
      if(rest STREQUAL "NOTFOUND")
        break()
      endif()
      split_at("${rest}" "${close}" kept rest)
      if(rest STREQUAL "NOTFOUND")
        message(FATAL_ERROR "documents: \"${open}\" without its \"${close}\"")
      endif()
      if(kind STREQUAL "source")
        set(kept "")
      endif()
      set(text "${before}${kept}${rest}")
    endwhile()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# split_at(TEXT MARK BEFORE AFTER): TEXT before and after its first MARK;
# AFTER is NOTFOUND where TEXT has none.
function(split_at text mark before after)
  string(FIND "${text}" "${mark}" at)
  if(at EQUAL -1)
    set(${before} "${text}" PARENT_SCOPE)
    set(${after} "NOTFOUND" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${text}" 0 ${at} head)
  string(LENGTH "${mark}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${text}" ${at} -1 tail)
  set(${before} "${head}" PARENT_SCOPE)
  set(${after} "${tail}" PARENT_SCOPE)
endfunction()

# installed_page(PAGE DESTINATION MANUAL SOURCE_ONLY OUT): the Markdown PAGE
# as installed under DESTINATION (see vantaris_install_documents), written to
# the build tree when it changes; its file name in OUT.
function(installed_page page destination manual source_only out)
  file(READ ${PROJECT_SOURCE_DIR}/${page} text)
  installed_text("${text}" text)
  markdown_links(${PROJECT_SOURCE_DIR}/${page} targets)
  cmake_path(GET page PARENT_PATH page_dir)
  cmake_path(APPEND destination "${page_dir}" OUTPUT_VARIABLE installed_dir)
  foreach(name IN ITEMS installed_dir manual)
    cmake_path(ABSOLUTE_PATH ${name} BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} NORMALIZE)
  endforeach()
  list(REMOVE_DUPLICATES targets)
  foreach(target IN LISTS targets)
    cmake_path(APPEND page_dir "${target}" OUTPUT_VARIABLE path)
    cmake_path(NORMAL_PATH path)
    # The target as written; a #fragment or ?query may follow it.
    string(REGEX REPLACE "([][.+*?^$(){}|\\])" "\\\\\\1" pattern "${target}")
    if(path MATCHES "\\.[1-9]$")
      file(RELATIVE_PATH to ${installed_dir} ${manual})
      string(REGEX REPLACE "\\]\\(${pattern}([#?][^)]*)?\\)" "](${to})" text "${text}")
    elseif(path IN_LIST source_only)
      string(REGEX REPLACE "\\[([^]]*)\\]\\(${pattern}([#?][^)]*)?\\)" "\\1" text "${text}")
    endif()
  endforeach()
  set(file ${PROJECT_BINARY_DIR}/documents/${page})
  file(WRITE ${file}.new "${text}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
  set(${out} ${file} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED MARKDOWN)
    message(FATAL_ERROR "usage: cmake -DMARKDOWN=FILE -P cmake/documents.cmake")
  endif()
  markdown_links("${MARKDOWN}" targets)
  foreach(target IN LISTS targets)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${target}")
  endforeach()
endif()
