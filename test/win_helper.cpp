// Windows test helper for the end-to-end tests under Wine: plays the other
// program that holds a file open, and starts a program without standard output.
//   win_helper hold-write PATH   open PATH for writing (others may read and
//                                write), print "held", wait for end of input
//   win_helper hold-read PATH    the same, opened for reading only
//   win_helper hold-alone PATH   open PATH for reading, sharing it with no one
//   win_helper hide PATH         give PATH the hidden attribute
//   win_helper attributes PATH   print PATH's attributes (hexadecimal)
//   win_helper scan PATH         play a virus scanner: print "scanning", then
//                                open PATH for reading (others may only read)
//                                for about 1 ms every 4 ms until end of
//                                input; print how many opens succeeded
//   win_helper grab FOLDER NAME  play a scanner that takes a file right after
//                                it is written: print "waiting", wait until a
//                                temporary file NAME.*.tmp shows in FOLDER, then
//                                open FOLDER\NAME sharing it with no one as soon
//                                as it can and hold it until end of input;
//                                print "held", or "missed" where it could not
//   win_helper no-stdout PROGRAM [ARGS...]
//                                run PROGRAM with no standard output handle;
//                                exit with its exit code
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int Hold(const char* path, DWORD access, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE) {
  const HANDLE file = CreateFileA(path, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("cannot open %s: %lu\n", path, GetLastError());
    return 2;
  }
  std::printf("held\n");
  std::fflush(stdout);
  char buffer[64];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  CloseHandle(file);
  return 0;
}

// Set once standard input has ended.
volatile LONG g_input_ended = 0;

DWORD WINAPI WaitForEndOfInput(void*) {
  char buffer[64];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  InterlockedExchange(&g_input_ended, 1);
  return 0;
}

int Scan(const char* path) {
  std::printf("scanning\n");
  std::fflush(stdout);
  unsigned long opened = 0;
  const HANDLE waiter = CreateThread(nullptr, 0, WaitForEndOfInput, nullptr, 0, nullptr);
  if (waiter == nullptr) return 2;
  while (InterlockedCompareExchange(&g_input_ended, 0, 0) == 0) {
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      ++opened;
      Sleep(1);
      CloseHandle(file);
    }
    Sleep(3);
  }
  WaitForSingleObject(waiter, INFINITE);
  CloseHandle(waiter);
  std::printf("%lu\n", opened);
  return 0;
}

int Grab(const std::string& folder, const std::string& name) {
  std::printf("waiting\n");
  std::fflush(stdout);
  const std::string pattern = folder + "\\" + name + ".*.tmp";
  const std::string path = folder + "\\" + name;
  const DWORD start = GetTickCount();
  bool seen = false;
  while (!seen && GetTickCount() - start < 60000) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      seen = true;
    }
  }
  const DWORD seen_at = GetTickCount();
  HANDLE file = INVALID_HANDLE_VALUE;
  while (seen && file == INVALID_HANDLE_VALUE && GetTickCount() - seen_at < 10000) {
    file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  char buffer[64];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  std::printf(file != INVALID_HANDLE_VALUE ? "held\n" : "missed\n");
  return 0;
}

int RunWithoutStdout(int argc, char** argv) {
  std::string command_line;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) command_line += ' ';
    command_line += '"' + std::string(argv[i]) + '"';
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = nullptr;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  SetHandleInformation(startup.hStdError, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("cannot start: %lu\n", GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 2;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(exit_code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "hold-write") return Hold(argv[2], GENERIC_WRITE);
  if (argc >= 3 && std::string(argv[1]) == "hold-read") return Hold(argv[2], GENERIC_READ);
  if (argc >= 3 && std::string(argv[1]) == "hold-alone") return Hold(argv[2], GENERIC_READ, 0);
  if (argc >= 3 && std::string(argv[1]) == "no-stdout") return RunWithoutStdout(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "scan") return Scan(argv[2]);
  if (argc >= 4 && std::string(argv[1]) == "grab") return Grab(argv[2], argv[3]);
  if (argc >= 3 && std::string(argv[1]) == "attributes") {
    std::printf("%lx\n", GetFileAttributesA(argv[2]));
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "hide") {
    const DWORD attributes = GetFileAttributesA(argv[2]);
    return attributes != INVALID_FILE_ATTRIBUTES && SetFileAttributesA(argv[2], attributes | FILE_ATTRIBUTE_HIDDEN) ? 0
                                                                                                                    : 2;
  }
  std::printf(
      "usage: win_helper hold-write|hold-read|hold-alone|hide|attributes|scan PATH | grab FOLDER NAME | no-stdout "
      "PROGRAM [ARGS...]\n");
  return 2;
}
