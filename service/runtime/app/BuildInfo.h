#pragma once

// Identity of this build, printed at every start and answered to the UDP version query. Kept in
// one generated source so that a new build stamp recompiles one file, not the whole service.
namespace buildinfo {
const char* buildTime();
const char* gitCommit();
}  // namespace buildinfo
