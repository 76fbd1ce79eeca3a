// The README's Controls section against the KeyBindings table: its table has
// exactly the table's rows, in order, with the same key and gamepad names, so
// a binding changed in code without the README (or the other way round) fails.
#include "platform/render/KeyBindings.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace rc;

namespace {

using Row = std::array<std::string, 3>; // action, keyboard, gamepad

// A file that can't be opened gives an empty list, which the table test reports as a missing
// README. A carriage return stays at the end of its line until trim removes it.
std::vector<std::string> readmeLines() {
    std::ifstream in(std::filesystem::path(RC_SOURCE_DIR) / "README.md");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string trim(const std::string& s) {
    // The front search doesn't skip '\r'. For a line holding just "\r", a is 0 and b is npos, so b
    // - a + 1 wraps round to 0 and the result is still empty.
    const size_t a = s.find_first_not_of(" \t");
    const size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

/// The lines of the "## <title>" section, without its heading.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& title) {
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : lines) {
        // A "### " heading doesn't match, so subsections stay part of the section. The next "## "
        // heading ends it, and a later section of the same title is ignored.
        if (line.rfind("## ", 0) == 0) {
            if (inside) break;
            inside = trim(line.substr(3)) == title;
            continue;
        }
        if (inside) out.push_back(line);
    }
    return out;
}

/// The cells of a Markdown table row "| a | b | c |".
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::string body = trim(line);
    // An empty result means "not a table row", and tableRows skips such lines as ordinary text.
    if (body.size() < 2 || body.front() != '|' || body.back() != '|') return out;
    // Without the outer pipes, " a | b | c " splits into exactly three cells; leaving the first
    // pipe in would add an empty one in front.
    body = body.substr(1, body.size() - 2);
    std::istringstream in(body);
    for (std::string cell; std::getline(in, cell, '|');)
        out.push_back(trim(cell));
    return out;
}

// True for rows such as "| --- | :-: |". The minimum of three characters keeps a lone "-", which
// marks a binding without gamepad control, from counting as a rule.
bool isRule(const std::vector<std::string>& row) {
    for (const std::string& c : row)
        if (c.size() < 3 || c.find_first_not_of("-:") != std::string::npos) return false;
    return !row.empty();
}

/// Table rows of a section, header and rule left out.
std::vector<Row> tableRows(const std::vector<std::string>& lines, std::string& failure) {
    std::vector<Row> rows;
    // The first table row of the section is dropped whatever it says. The flag isn't reset, so a
    // second table's header would count as data.
    bool header = true;
    for (const std::string& line : lines) {
        const auto row = cells(line);
        if (row.empty()) continue;
        if (header || isRule(row)) {
            header = false;
            continue;
        }
        if (row.size() != 3) {
            // Collected rather than fatal, so one run reports every malformed row.
            failure += "not three cells: " + line + "\n";
            continue;
        }
        rows.push_back({row[0], row[1], row[2]});
    }
    return rows;
}

std::string show(const Row& r) {
    return "| " + r[0] + " | " + r[1] + " | " + r[2] + " |";
}

} // namespace

TEST(ReadmeControls, TheTableListsEveryBindingWithItsKeysAndGamepadControls) {
    const auto lines = readmeLines();
    ASSERT_FALSE(lines.empty()) << "README.md not found under " << RC_SOURCE_DIR;
    const auto controls = section(lines, "Controls");
    ASSERT_FALSE(controls.empty()) << "README.md has no \"## Controls\" section";
    std::string failure;
    const std::vector<Row> rows = tableRows(controls, failure);
    EXPECT_TRUE(failure.empty()) << failure;

    std::vector<Row> expected;
    // The README must write "-" where a binding has no gamepad control; an empty cell would not
    // match.
    for (const KeyBinding& b : KeyBindings::table())
        expected.push_back({b.description, KeyBindings::keysText(b),
                            b.gamepad.empty() ? std::string("-") : KeyBindings::gamepadText(b)});
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(rows.size(), expected.size()) << "the README's Controls table has " << rows.size()
                                            << " rows, the KeyBindings table " << expected.size();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(show(rows[i]), show(expected[i]))
            << "row " << i << " (" << KeyBindings::table()[i].action << ")";
}

TEST(ReadmeControls, TheSectionCoversPointerFullscreenAndEscape) {
    const auto controls = section(readmeLines(), "Controls");
    std::string text;
    for (const std::string& line : controls)
        text += line + "\n";
    // The search is case-sensitive and covers the whole section, table included, so "Mouse" alone
    // would not do.
    for (const char* needed : {"mouse", "finger", "F11", "Escape"})
        EXPECT_NE(text.find(needed), std::string::npos) << needed;
}

TEST(ReadmeControls, TheReadmeStillOpensWithTheRunAndTestCommands) {
    const auto lines = readmeLines();
    std::vector<std::string> commands;
    for (const std::string& line : lines) {
        if (line.rfind("## ", 0) == 0) break;
        // Four leading spaces mark a Markdown code line. Its first word is kept: "    scripts/run
        // --fast" gives "scripts/run", and a line without arguments is kept whole.
        if (line.rfind("    ", 0) == 0) commands.push_back(trim(line).substr(0, trim(line).find(' ')));
    }
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], "scripts/run");
    EXPECT_EQ(commands[1], "scripts/test");
}
