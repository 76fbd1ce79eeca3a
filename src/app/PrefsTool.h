/// PrefsTool: `roadcrew prefs show | set KEY=VALUE... | reset [--data-dir DIR]`,
/// the saved progress and settings read and written from the command line, for
/// starting at level N or reproducing a player's state.
///
/// It goes through the game's own store code (`PreferenceStore`: the same file,
/// checksum, last good copy and atomic persist; a damaged file is reported and
/// the last good copy used), and `reset` is the game's `Preferences::Reset()`.
/// Keys and their types come from the one key table (`PrefKeys::kTable`): a key
/// not in it, a value that is not a whole integer or finite float, or one outside
/// the key's range is refused with one line on `err` and exit code 2, and nothing
/// is written. `show` lists every key of the table (value, or its default when it
/// is not stored) and then any stored key the table does not know.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace rc::app {

struct PrefsTool {
    /// `args` are the words after "prefs". Returns the process exit code (0 done, 1 the store could not be
    /// written, 2 bad command line).
    static int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
    static const char* usage();
};

} // namespace rc::app
