/// ContentPath: where a file that content names (a scene of the build list, an
/// included piece) really is, kept inside the content folder.
///
/// `resolveContentPath` takes the name as a content file writes it (relative,
/// "/"-separated) and refuses an empty name, an absolute one, any ".." part,
/// and a name that leads out of the content folder once symbolic links are
/// resolved (a linked piece pointing elsewhere). The error says which and, for
/// a link, where it led. A missing file is not an error here (its reader says
/// so). Free function; any thread.
#pragma once

#include "platform/core/Result.h"

#include <filesystem>
#include <string>

namespace rc {

Status resolveContentPath(const std::filesystem::path& contentDir, const std::string& name,
                          std::filesystem::path& out);

} // namespace rc
