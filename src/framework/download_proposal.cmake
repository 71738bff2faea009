# The framework's download-destination proposal and the reservation of the chosen file: pure
# file-name and file-system logic, no GTK, so the site boundary tests compile it directly.
set(KESTRIN_DOWNLOAD_PROPOSAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/download_proposal.hpp
  ${CMAKE_CURRENT_LIST_DIR}/download_proposal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_reservation.hpp
  ${CMAKE_CURRENT_LIST_DIR}/download_reservation.cpp
)
