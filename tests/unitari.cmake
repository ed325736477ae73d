# The unit tests: they link only the quiz and the console logic, no terminal,
# so the Linux build and the Windows cross-build both run them.
set(telequiz_test_unitari
  ${CMAKE_CURRENT_LIST_DIR}/codifica_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convertitore_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filtro_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/impaginazione_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/punteggio_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/riga_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/risposta_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/risultato_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schermo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/domande_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tasto_test.cpp)
