// Buffered standard output for the tool's console lines.
#include "app/console.h"

#include <algorithm>

#include "platform/platform.h"

namespace {

const std::size_t kBufferSize = 4096;

// The buffer lives for the whole process.
std::string g_buffer;
bool g_kind_known = false;
platform::OutputKind g_kind = platform::OutputKind::Missing;
int g_kind_error = 0;

[[noreturn]] void RaiseOutputError(int error) {
  Raise("EInOutError", "I/O error " + std::to_string(error) + " writing to standard output");
}

bool PassOn(bool raise_on_failure) {
  if (g_buffer.empty()) return true;
  int error = 0;
  const bool ok = platform::WriteStandardOutput(g_buffer, error);
  g_buffer.clear();
  if (!ok && raise_on_failure) RaiseOutputError(error);
  return ok;
}

}  // namespace

void ConsoleLine(const std::string& text) {
  if (!g_kind_known) {
    g_kind = platform::StandardOutputKind(g_kind_error);
    g_kind_known = true;
  }
  // Started without standard output (detached, from a scheduled task): the
  // lines have nowhere to go, and the run still does its job.
  if (g_kind == platform::OutputKind::Missing) return;
  if (g_kind == platform::OutputKind::Unusable) RaiseOutputError(g_kind_error);
  const std::string line = text + "\r\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const std::size_t room = kBufferSize - g_buffer.size();
    const std::size_t take = std::min(room, line.size() - done);
    g_buffer.append(line, done, take);
    done += take;
    if (g_buffer.size() == kBufferSize) PassOn(true);
  }
  // A console shows each line as soon as it is complete.
  if (g_kind == platform::OutputKind::CharacterDevice) PassOn(true);
}

void FlushConsole(bool raise_on_failure) {
  if (g_kind == platform::OutputKind::Missing || g_kind == platform::OutputKind::Unusable) {
    g_buffer.clear();
    return;
  }
  PassOn(raise_on_failure);
}
