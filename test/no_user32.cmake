# Checks the import table of the Windows program: kernel32 and the C run-time
# only, no USER32.dll, whose loading costs every run its start-up.
#   cmake -DOBJDUMP=... -DPROGRAM=lemezolv.exe -P no_user32.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]*" dlls "${dump}")
string(TOLOWER "${dlls}" lower)
if(NOT lower MATCHES "dll name: kernel32\\.dll")
  message(FATAL_ERROR "no import table read from ${PROGRAM}: ${dlls}")
endif()
if(lower MATCHES "dll name: user32\\.dll")
  message(FATAL_ERROR "${PROGRAM} imports USER32.dll: ${dlls}")
endif()
message(STATUS "${PROGRAM}: ${dlls}")
