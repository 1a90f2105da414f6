# Checks the built help page: it exists, runs no script, has the build's
# settings filled in, every link inside it leads to an anchor of the page, and
# it covers what a newcomer needs (the dialog's fields and limits, the
# download manager, every outcome of the crawl probe, where the files of an
# installation for everyone live).
#   cmake -DPAGE=<build>/shell/pictaro.htm -P HelpPage.cmake
if(NOT EXISTS "${PAGE}")
  message(FATAL_ERROR "No help page at ${PAGE}")
endif()
file(READ "${PAGE}" page)
string(TOLOWER "${page}" lower)
if(lower MATCHES "<script" OR lower MATCHES "javascript:" OR lower MATCHES " on[a-z]+=")
  message(FATAL_ERROR "The help page runs scripts")
endif()
if(page MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "The help page has a setting left unfilled: ${CMAKE_MATCH_0}")
endif()

string(REGEX MATCHALL "href=\"#[^\"]*\"" links "${page}")
foreach(link ${links})
  string(REGEX REPLACE "href=\"#([^\"]*)\"" "\\1" anchor "${link}")
  if(NOT page MATCHES "name=\"${anchor}\"" OR NOT page MATCHES "id=\"${anchor}\"")
    message(FATAL_ERROR "The link to #${anchor} leads nowhere")
  endif()
endforeach()

foreach(text "Project name" "Start at page" "0 to 9" "1 to 99" "1 to 300"
             "Scan upper directories" "Entire web site" "same host and port"
             "Temp" "morvane" "Disable project" "Delete project" "Options dialog"
             "pictaro-probe crawl" "picture" "page" "invalid-or-not-http"
             "not-picture-or-page" "picture-limit" "level-limit" "page-limit" "host"
             "scope" "queued" "installed-for-everyone" "~/.local/share/pictaro")
  string(FIND "${page}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The help page says nothing of \"${text}\"")
  endif()
endforeach()
