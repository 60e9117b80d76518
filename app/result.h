// The result file "Lemezolv.out" and its echo on the console.
#pragma once

#include <string>
#include <vector>

namespace app {

// Every line followed by CR LF, the last one included; nothing else.
std::string ReportText(const std::vector<std::string>& lines);

// Gives the file `name` the content `bytes`. Where `name` is a symbolic
// link, the file it leads to gets them and the link stays. They are written
// to a temporary file beside that file, which takes the earlier file's owner
// and permissions and then its place in one step; where no temporary file
// can be made (a folder the user may not write) or it cannot take the
// earlier file's owner, the earlier file is emptied and written in place.
// The temporary file is gone afterwards on every path.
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

// Shows the report text on the console, followed by one empty line.
void EchoReport(const std::vector<std::string>& lines);

}  // namespace app
