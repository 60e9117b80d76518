// The one decision of how the result file gets its new content (handover.h).
#include "app/handover.h"

#include <charconv>

namespace app {

namespace {

// In a shared folder (sticky and writable by others, such as /tmp) anyone
// may put a name. There, as the kernel's own rules for such folders have it
// (protected_symlinks, protected_regular), a link is followed and a file
// written in place only when it belongs to the user running the tool or to
// the folder's owner: else a name planted by another user would lead the
// tool's write to a file of the user's own (root's, in the worst case). The
// tool follows links itself, every one on the way, and so keeps the rules
// itself.
bool Trusted(long owner, const platform::FolderFacts& folder, long user) {
  return !folder.shared || owner == user || owner == folder.owner;
}

HandOverPlan Refuse(const platform::SystemError& reason) {
  HandOverPlan plan;
  plan.way = HandOverWay::Refuse;
  plan.refusal = reason;
  return plan;
}

HandOverPlan Way(HandOverWay way) {
  HandOverPlan plan;
  plan.way = way;
  return plan;
}

}  // namespace

HandOverPlan PlanHandOver(const HandOverFacts& facts) {
  for (const platform::LinkFacts& link : facts.links) {
    if (!Trusted(link.owner, link.folder, facts.user)) return Refuse(platform::AccessDenied());
  }
  if (facts.way_error) return Refuse(*facts.way_error);
  if (!facts.earlier) return Way(HandOverWay::ThroughTemporary);
  const EarlierFacts& earlier = *facts.earlier;
  // A file that may not be written (read-only, held open by another
  // program) or a folder in its place keeps what it holds.
  if (earlier.error) return Refuse(*earlier.error);
  // A file with other names (hard links, one in the catalogue's import
  // folder) is written in place, so that every name shows the new result.
  // In a shared folder never: who made the other names the system does not
  // say, and one made there by another user for a file of the user's own
  // would pass the owner rule.
  if (earlier.present && earlier.file.names > 1) {
    return facts.folder.shared ? Refuse(platform::AccessDenied()) : Way(HandOverWay::InPlace);
  }
  if (facts.temporary && (facts.temporary->error || facts.temporary->carry_error)) {
    // No new file, or none that can take the earlier one's owner and what
    // else it carries: the earlier file is written in place and keeps its
    // own, where it may be.
    const platform::SystemError& reason =
        facts.temporary->error ? *facts.temporary->error : *facts.temporary->carry_error;
    if (!earlier.present || !Trusted(earlier.file.owner, facts.folder, facts.user)) return Refuse(reason);
    return Way(HandOverWay::InPlace);
  }
  HandOverPlan plan = Way(HandOverWay::ThroughTemporary);
  plan.empty_earlier_first = earlier.present && facts.open_files_block_replace;
  return plan;
}

std::string TemporaryName(std::string_view target, unsigned long process, unsigned attempt) {
  std::string name(target);
  name += "." + std::to_string(process);
  if (attempt > 0) name += "." + std::to_string(attempt);
  return name + ".tmp";
}

std::optional<unsigned long> TemporaryNameProcess(std::string_view name, std::string_view target) {
  const std::string_view suffix = ".tmp";
  if (!name.starts_with(target) || !name.ends_with(suffix)) return std::nullopt;
  std::string_view middle = name.substr(target.size(), name.size() - target.size() - suffix.size());
  if (!middle.starts_with('.')) return std::nullopt;
  middle.remove_prefix(1);
  // The process number, then an attempt's number where there is one: digits
  // only, each.
  const std::size_t dot = middle.find('.');
  const std::string_view attempt = dot == std::string_view::npos ? std::string_view() : middle.substr(dot + 1);
  const std::string_view digits = middle.substr(0, dot);
  const auto all_digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!all_digits(digits) || (dot != std::string_view::npos && !all_digits(attempt))) return std::nullopt;
  unsigned long process = 0;
  const std::from_chars_result read = std::from_chars(digits.data(), digits.data() + digits.size(), process);
  if (read.ec != std::errc() || read.ptr != digits.data() + digits.size()) return std::nullopt;
  return process;
}

}  // namespace app
