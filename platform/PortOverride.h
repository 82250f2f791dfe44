#pragma once

namespace platform {

// A program's fixed port, moved by an environment variable so tests run side by side: the
// variable's value when it is a port number (1 to 65535), else the fallback.
int portFromEnvironment(const char* variable, int fallback);

}  // namespace platform
