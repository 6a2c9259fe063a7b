#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace tapwell::test {

// A program's output, line by line, without the line ends.
inline std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace tapwell::test
