# Our IFO reader against lsdvd (and mediainfo for picture sizes) on the fixture
# discs in test/discs and the real discs in ../shared/discs.
find_program(PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
add_test(NAME lsdvd_differential COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/test/lsdvd_differential.py --root ${PROJECT_SOURCE_DIR} --ifodump ${LEMEZOLV_EMULATOR} $<TARGET_FILE:ifodump>)
set_tests_properties(lsdvd_differential PROPERTIES FIXTURES_REQUIRED "${LEMEZOLV_TEST_FIXTURES}")
