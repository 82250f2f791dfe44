#pragma once

#include <string>

// The device service as the daemon sees it: its program files, its data folder and its boot
// property. Paths are device paths; callers resolve them with platform::devicePath.
namespace deviceservice {

constexpr const char* kProcessName = "TrellanService";
constexpr const char* kProgram = "/system/bin/TrellanService";
constexpr const char* kProgramBackup = "/data/local/videoProcessor/TrellanService.backup";
constexpr const char* kLibrary = "/system/lib64/QRDDevice.so";
constexpr const char* kLibraryBackup = "/data/local/videoProcessor/QRDDevice.so.backup";
constexpr const char* kDataFolder = "/data/local/videoProcessor";
constexpr const char* kUpdateFolder = "/data/local/videoProcessor/update";
constexpr const char* kUpdateProgram = "/data/local/videoProcessor/update/TrellanService";
constexpr const char* kUpdatePackage = "/data/local/videoProcessor/update.tar.gz";
constexpr const char* kModelFile = "/data/local/videoProcessor/defaultConfig.json";
constexpr const char* kParameterFolder = "/data/local/videoProcessor/saveParam";
constexpr const char* kBootProperty = "sys.qrd.boot_TrellanService";
// Programs are made runnable for everyone, writable only by their owner.
constexpr unsigned kProgramMode = 0755;

// "setprop sys.qrd.boot_TrellanService <0|1>": the platform runs the device service while it is 1.
void setBootProperty(bool run);
void remountRootWritable();
void remountRootReadOnly();
// SIGKILL to the process id (through the platform's kill tool).
void killProcess(int pid);
// chmod(2) with kProgramMode; false when the file cannot be changed.
bool makeProgramExecutable(const std::string& devicePath);

}  // namespace deviceservice
