// Buffered standard output for the tool's console lines.
#include "app/console.h"

#include <algorithm>

#include "platform/platform.h"

namespace app {

namespace {

const std::size_t kBufferSize = 4096;

// The buffer lives for the whole process.
std::string g_buffer;
bool g_kind_known = false;
// The kind of standard output, or the system's error when it exists but
// cannot be written.
platform::Result<platform::OutputKind> g_kind;

[[noreturn]] void RaiseOutputError(long error) {
  platform::Raise(platform::ErrorKind::InOut, "I/O error " + std::to_string(error) + " writing to standard output");
}

bool PassOn(bool raise_on_failure) {
  if (g_buffer.empty()) return true;
  const platform::Result<std::size_t> put = platform::WriteStandardOutput(g_buffer);
  g_buffer.clear();
  if (!put && raise_on_failure) RaiseOutputError(put.error.code);
  return static_cast<bool>(put);
}

bool Writable() { return g_kind && *g_kind != platform::OutputKind::Missing; }

}  // namespace

void StartConsole() {
  g_buffer.clear();
  g_kind_known = false;
  g_kind = {};
}

void ConsoleLine(const std::string& text) {
  if (!g_kind_known) {
    g_kind = platform::StandardOutputKind();
    g_kind_known = true;
  }
  if (!g_kind) RaiseOutputError(g_kind.error.code);
  // Started without standard output (detached, from a scheduled task): the
  // lines have nowhere to go, and the run still does its job.
  if (*g_kind == platform::OutputKind::Missing) return;
  // The line goes into the buffer, which is passed on whenever it is full.
  const std::string line = text + platform::kConsoleLineEnd;
  std::size_t done = 0;
  while (done < line.size()) {
    const std::size_t take = std::min(kBufferSize - g_buffer.size(), line.size() - done);
    g_buffer.append(line, done, take);
    done += take;
    if (g_buffer.size() == kBufferSize) PassOn(true);
  }
  // A console shows each line as soon as it is complete.
  if (*g_kind == platform::OutputKind::CharacterDevice) PassOn(true);
}

void FlushConsole(bool raise_on_failure) {
  if (!Writable()) {
    g_buffer.clear();
    return;
  }
  PassOn(raise_on_failure);
}

std::string RepeatText(const std::string& text, std::int32_t count) {
  std::string result;
  for (; count > 0; --count) result += text;
  return result;
}

}  // namespace app
