# The framework's download-destination proposal: pure file-name logic, no GTK, so the site
# boundary tests compile it directly.
set(KESTRIN_DOWNLOAD_PROPOSAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/download_proposal.hpp
  ${CMAKE_CURRENT_LIST_DIR}/download_proposal.cpp
)
