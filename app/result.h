// The result file "Lemezolv.out" and its echo on the console.
#pragma once

#include <string>
#include <vector>

// Every line followed by CR LF, the last one included; nothing else.
std::string ReportText(const std::vector<std::string>& lines);

// Gives the file `name` the content `bytes` in one step: they are written to
// a temporary file beside it, which then takes its place. `name` holds
// either its earlier content, whole, or the new one, whole; the temporary
// file is gone afterwards on every path. Raises "Cannot create file "%s". %s"
// (the full path of `name`) when the temporary file cannot be created or
// cannot take the place of `name`, and "Stream write error" when not all
// bytes could be stored.
void ReplaceFileContent(const std::string& name, const std::string& bytes);

// "Lemezolv.out" in the current folder gets the report text.
void WriteResultFile(const std::vector<std::string>& lines);

// Shows the report text on the console, followed by one empty line.
void EchoReport(const std::vector<std::string>& lines);
