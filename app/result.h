// The result file "Lemezolv.out" and its echo on the console.
#pragma once

#include <string>
#include <vector>

namespace app {

// Every line followed by CR LF, the last one included; nothing else.
std::string ReportText(const std::vector<std::string>& lines);

// Gives the file `name` the content `bytes`, in the way PlanHandOver
// (app/handover.h) decides on what the run finds there. Where `name` is a
// symbolic link, or a folder on the way is one, the file it leads to gets
// them and the links stay. They are written to a new temporary file beside
// that file (on Linux unnamed until it is whole, else made only where no
// entry has its name), which takes the earlier file's owner, permissions and
// extended attributes (Windows: its hidden and system attributes) and then
// its place in one step; or into the earlier file, emptied first, where no
// temporary file can be made, it cannot take what the earlier file carries,
// or the earlier file has more than one name (hard links).
// In a shared folder (sticky and writable by others) a link is followed,
// and a file written in place, only when it belongs to the user or to the
// folder's owner, and a file with several names is never written.
// Each step waits up to about two seconds for another program that holds
// the file for a moment (Windows: a virus scanner). The temporary file is
// gone afterwards on every path; those that killed runs of the user's left
// beside the file are removed.
// Raises "Cannot create file "%s". %s" (the full path of `name`) with the
// earlier content kept when the file cannot be written at all (read-only,
// held open by another program, a folder in its place, a refused link) or no
// file can be made there. Every later failure leaves the file empty, never
// with the earlier content nor a part of the new one, and raises "Stream
// write error" when not all bytes could be stored, the creation error when
// the new file cannot take the earlier one's place or be named.
void ReplaceFileContent(const std::string& name, const std::string& bytes);

// "Lemezolv.out" in the current folder gets the report text.
void WriteResultFile(const std::vector<std::string>& lines);

// Shows the report lines on the console as console lines, followed by one
// empty line.
void EchoReport(const std::vector<std::string>& lines);

}  // namespace app
