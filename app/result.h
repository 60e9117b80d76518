// The result file "Lemezolv.out" and its echo on the console.
#pragma once

#include <string>
#include <vector>

// Every line followed by CR LF, the last one included; nothing else.
std::string ReportText(const std::vector<std::string>& lines);

// Creates or empties "Lemezolv.out" in the current folder and writes the
// report text to it. Raises when it cannot be created or fully written.
void WriteResultFile(const std::vector<std::string>& lines);

// Shows the report text on the console, followed by one empty line.
void EchoReport(const std::vector<std::string>& lines);
