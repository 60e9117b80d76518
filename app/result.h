// The result file "Lemezolv.out" and its echo on the console.
#pragma once

#include <string>
#include <vector>

namespace app {

// Every line followed by CR LF, the last one included; nothing else.
std::string ReportText(const std::vector<std::string>& lines);

// Gives the file `name` the content `bytes`. Where `name` is a symbolic
// link, the file it leads to gets them and the link stays. They are written
// to a new temporary file beside that file (made only where no entry has its
// name; on Linux unnamed until it is whole), which takes the earlier file's
// owner, permissions and extended attributes (Windows: its hidden and
// system attributes) and then its place in one step. The earlier file
// is emptied and written in place instead where no temporary file can be
// made (a folder the user may not write), the new file cannot take what the
// earlier one carries, or the earlier file has more than one name (hard
// links), so that every name shows the new result.
// In a shared folder (sticky and writable by others) a link is followed,
// and a file written in place, only when it belongs to the user or to the
// folder's owner, and a file with several names is never written: else
// "Cannot create file" with everything left as it was.
// Each step waits up to about two seconds for another program that holds
// the file for a moment (Windows: a virus scanner). The temporary file is
// gone afterwards on every path; those that killed runs left beside the
// file are removed.
// Raises "Cannot create file "%s". %s" (the full path of `name`) with the
// earlier content kept when the file cannot be written at all (read-only,
// held open by another program, a folder in its place) or no file can be
// made there. Every later failure leaves the file empty, never with the
// earlier content nor a part of the new one, and raises "Stream write error"
// when not all bytes could be stored, the creation error when the new file
// cannot take the earlier one's place or the earlier one cannot be emptied.
void ReplaceFileContent(const std::string& name, const std::string& bytes);

// "Lemezolv.out" in the current folder gets the report text.
void WriteResultFile(const std::vector<std::string>& lines);

// Shows the report lines on the console as console lines, followed by one
// empty line.
void EchoReport(const std::vector<std::string>& lines);

}  // namespace app
