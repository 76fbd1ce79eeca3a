// Reading a table of a Markdown document, for tests that keep a document's list
// equal to the code's.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace rc::test {

/// The first word of the first cell of each row of the first table under the heading `heading`
/// ("## Categories"), backticks left out; the header row ("| category | ...") and the rule below it
/// are skipped. Empty when the file cannot be read.
inline std::vector<std::string> docTableFirstWords(const std::string& file, const std::string& heading) {
    std::ifstream in(file);
    std::vector<std::string> out;
    bool inSection = false;
    bool header = true;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#", 0) == 0) {
            inSection = line == heading;
            header = true;
            continue;
        }
        if (!inSection || line.rfind("| ", 0) != 0) continue;
        if (header) { // the header row, then the rule
            if (line.rfind("| ---", 0) == 0) header = false;
            continue;
        }
        const size_t start = line[2] == '`' ? 3 : 2;
        out.push_back(line.substr(start, line.find_first_of(" `|", start) - start));
    }
    return out;
}

} // namespace rc::test
