# kestrin::download_proposal: the framework's download-destination proposal, the reservation of
# the chosen file and the Downloads-folder lookup. Pure file-name and file-system logic, no GTK,
# so the site boundary tests link it without the framework.
set(KESTRIN_DOWNLOAD_PROPOSAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/download_proposal.hpp
  ${CMAKE_CURRENT_LIST_DIR}/download_proposal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_reservation.hpp
  ${CMAKE_CURRENT_LIST_DIR}/download_reservation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/downloads_folder.hpp
  ${CMAKE_CURRENT_LIST_DIR}/downloads_folder.cpp
)
if(NOT TARGET kestrin_download_proposal)
  add_library(kestrin_download_proposal STATIC ${KESTRIN_DOWNLOAD_PROPOSAL_SOURCES})
  add_library(kestrin::download_proposal ALIAS kestrin_download_proposal)
  target_include_directories(kestrin_download_proposal PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(kestrin_download_proposal PUBLIC kestrin_base)
endif()
