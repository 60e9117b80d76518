# One helper that makes a GoogleTest executable and registers it with CTest.
# Cross builds run it through CMAKE_CROSSCOMPILING_EMULATOR (Wine).
if(LEMEZOLV_TESTS)
  enable_testing()
  if(CMAKE_CROSSCOMPILING)
    # No prebuilt GoogleTest for MinGW: build it from the sources Debian ships.
    set(GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources (Debian package googletest)")
    if(NOT EXISTS ${GTEST_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "No GoogleTest sources in ${GTEST_SOURCE_DIR}: install the Debian package googletest, "
                          "or configure with -DLEMEZOLV_TESTS=OFF")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    # Debian's prebuilt GoogleTest (package libgtest-dev).
    find_package(GTest)
    if(NOT GTest_FOUND)
      message(FATAL_ERROR "GoogleTest not found: install the Debian package libgtest-dev, "
                          "or configure with -DLEMEZOLV_TESTS=OFF")
    endif()
  endif()
endif()

# Windows tests share one Wine prefix and one Wine server (see test/CMakeLists.txt).
set(LEMEZOLV_TEST_FIXTURES "")
if(CMAKE_CROSSCOMPILING)
  set(LEMEZOLV_TEST_FIXTURES wine)
endif()

# lemezolv_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [PLATFORM fake] [IMAGES])
# PLATFORM fake links the in-memory platform (platform/fake.h) in place of
# the real one. IMAGES: the test reads the fixture disc images that the
# image_files fixture makes, from the folder LEMEZOLV_IMAGE_DIR names.
function(lemezolv_add_test)
  cmake_parse_arguments(T "IMAGES" "NAME;PLATFORM" "SOURCES;LIBS" ${ARGN})
  if(NOT LEMEZOLV_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} platform GTest::gtest_main)
  # The test code needs no optimisation (the libraries it tests keep the
  # build's), and compiles a quarter faster without it.
  target_compile_options(${T_NAME} PRIVATE -O0)
  if(T_PLATFORM)
    set_target_properties(${T_NAME} PROPERTIES LEMEZOLV_PLATFORM ${T_PLATFORM})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(fixtures ${LEMEZOLV_TEST_FIXTURES})
  set(environment "LEMEZOLV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(T_IMAGES)
    list(APPEND fixtures image_files)
    list(APPEND environment "LEMEZOLV_IMAGE_DIR=${CMAKE_BINARY_DIR}/images")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${environment}" FIXTURES_REQUIRED "${fixtures}")
  if(T_IMAGES)
    # Without the images (their script skips where a tool is missing) the
    # test skips with image_test::kNoImages.
    set_tests_properties(${T_NAME} PROPERTIES SKIP_REGULAR_EXPRESSION "no fixture images \\(")
  endif()
endfunction()
