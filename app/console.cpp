// Buffered standard output for the tool's console lines.
#include "app/console.h"

#include <algorithm>

#include "platform/platform.h"

namespace {

const std::size_t kBufferSize = 4096;

// The buffer lives for the whole process.
std::string g_buffer;
bool g_kind_known = false;
platform::OutputKind g_kind = platform::OutputKind::None;

[[noreturn]] void RaiseOutputError(long error) {
  Raise("EInOutError", "I/O error " + std::to_string(error) + " writing to standard output");
}

bool PassOn(bool raise_on_failure) {
  if (g_buffer.empty()) return true;
  const platform::Result<std::size_t> put = platform::WriteStandardOutput(g_buffer);
  g_buffer.clear();
  if (!put && raise_on_failure) RaiseOutputError(put.error.code);
  return static_cast<bool>(put);
}

}  // namespace

void StartConsole() {
  g_buffer.clear();
  g_kind_known = false;
  g_kind = platform::OutputKind::None;
}

void ConsoleLine(const std::string& text) {
  if (!g_kind_known) {
    const platform::Result<platform::OutputKind> kind = platform::StandardOutputKind();
    if (!kind) RaiseOutputError(kind.error.code);
    g_kind = *kind;
    g_kind_known = true;
  }
  const std::string line = text + "\r\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const std::size_t room = kBufferSize - g_buffer.size();
    const std::size_t take = std::min(room, line.size() - done);
    g_buffer.append(line, done, take);
    done += take;
    if (g_buffer.size() == kBufferSize) PassOn(true);
  }
  // A console shows each line as soon as it is complete. Without standard
  // output the first line is tried at once, and its failure is the report.
  if (g_kind == platform::OutputKind::CharacterDevice || g_kind == platform::OutputKind::None) PassOn(true);
}

void FlushConsole(bool raise_on_failure) {
  if (g_kind == platform::OutputKind::None) {
    g_buffer.clear();
    return;
  }
  PassOn(raise_on_failure);
}
