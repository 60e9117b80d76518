// Buffered standard output for the tool's console lines.
#include "app/console.h"

#include <algorithm>
#include <string_view>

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
  // The line's text and then its end go into the buffer, each in as many
  // pieces as the buffer takes.
  if (g_buffer.capacity() < kBufferSize) g_buffer.reserve(kBufferSize);
  for (const std::string_view part : {std::string_view(text), std::string_view(platform::kConsoleLineEnd)}) {
    std::size_t done = 0;
    while (done < part.size()) {
      const std::size_t room = kBufferSize - g_buffer.size();
      const std::size_t take = std::min(room, part.size() - done);
      g_buffer.append(part.substr(done, take));
      done += take;
      if (g_buffer.size() == kBufferSize) PassOn(true);
    }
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
  if (count > 0) result.reserve(text.size() * static_cast<std::size_t>(count));
  if (text.size() == 1) {
    if (count > 0) result.assign(static_cast<std::size_t>(count), text[0]);
    return result;
  }
  while (count > 0 && !text.empty()) {
    result += text;
    --count;
  }
  return result;
}

}  // namespace app
