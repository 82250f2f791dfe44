#pragma once

#include <string>

// Keys and default secrets that peers share with the device live in one settings file
// ("/data/local/videoProcessor/builtInKeys.json" under the device root), each with its default
// value when the file or the key is missing. Their values are never logged.
class CBuiltInKeys {
  public:
    static constexpr const char* kSettingsFile = "/data/local/videoProcessor/builtInKeys.json";
    static constexpr const char* kHostProtocolAesKeyName = "hostProtocolAesKey";
    static constexpr const char* kParameterBackupKeyName = "parameterBackupKey";

    // The 16-character AES key of the enciphered host command payloads (the host software's too).
    static std::string hostProtocolAesKey();
    // The 16-character AES key of the enciphered parameter backups (the web data's dump among
    // them); by default the service's cipher key, as the backups were always written with it.
    static std::string parameterBackupKey();
    // Any text key of the settings file, or the fallback.
    static std::string getText(const std::string& name, const std::string& fallback);
};
