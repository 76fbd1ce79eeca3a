/// BuildInfo: the version of the program and the commit it was built from.
///
/// Both are fixed when the program is built (the commit is read from git at
/// each build; "unknown" outside a git checkout, with "-dirty" when the tree had
/// uncommitted changes).
#pragma once

namespace rc::app {

const char* buildVersion();
const char* buildCommit();

} // namespace rc::app
