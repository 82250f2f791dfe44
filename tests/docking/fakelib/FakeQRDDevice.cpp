// A stand-in device-control library for the daemon's end-to-end tests: one processor whose boot
// completes as soon as pushed updates are switched on, one screen group (0), and status progress
// updates played from "<DEVICE_ROOT>/fake-qrd/updates" (one "flags kind progress groupCount" line
// each). Every call that changes the device is appended to "<DEVICE_ROOT>/fake-qrd/calls.log".
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "sdk/QrdRecords.h"

namespace {

std::string folder() {
    const char* root = std::getenv("DEVICE_ROOT");
    return std::string(root != nullptr ? root : "") + "/fake-qrd";
}

std::mutex g_mutex;
QRDActiveUpdateCallback g_callback = nullptr;
SVBootProgressInfo g_boot{1, 0, 0.5};
SVOtherStatusProgressInfo g_status[21] = {};
SVScreenGroupIDInfo g_groups{1, 0, {0}};
std::atomic<bool> g_playing{false};

void record(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::error_code ec;
    std::filesystem::create_directories(folder(), ec);
    std::ofstream(folder() + "/calls.log", std::ios::app) << line << "\n";
}

void play() {
    // The device reports its boot complete right after pushes are switched on.
    g_boot = {9, 0, 1.0};
    g_callback({1, 0});
    size_t done = 0;
    for (;;) {
        std::ifstream in(folder() + "/updates");
        std::string line;
        size_t index = 0;
        while (std::getline(in, line)) {
            if (index++ < done) {
                continue;
            }
            unsigned flags = 0;
            int kind = 0, groupCount = 0;
            double progress = 0;
            if (std::sscanf(line.c_str(), "%x %d %lf %d", &flags, &kind, &progress, &groupCount) == 4 &&
                kind >= 0 && kind < 21) {
                g_status[kind].progress = progress;
                g_callback({flags, static_cast<uint8_t>(groupCount)});
            }
            ++done;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

extern "C" {

void QRDSetIsUseLoopbackIP(uint8_t on) {
    record("loopback " + std::to_string(on));
}
uint32_t QRDSearchAllDevice() {
    return QRD_OK;
}
int32_t QRDGetDeviceCounts() {
    return 1;
}
void QRDRegisterDataActiveUpdateCallback(QRDActiveUpdateCallback cb) {
    g_callback = cb;
}
uint32_t QRDProcessorVEnableDataActiveUpdate(int32_t, uint8_t on) {
    if (on != 0 && g_callback != nullptr && !g_playing.exchange(true)) {
        std::thread(play).detach();
    }
    return QRD_OK;
}
uint32_t QRDProcessorVDetectBootProgressInfo(int32_t) {
    return QRD_OK;
}
SVBootProgressInfo* QRDProcessorVGetBootProgressInfo(int32_t) {
    return &g_boot;
}
SVOtherStatusProgressInfo* QRDProcessorVGetStatusProgressInfo(int32_t, int32_t kind) {
    return kind >= 0 && kind < 21 ? &g_status[kind] : nullptr;
}
uint32_t QRDProcessorVDetectOne(int32_t, SVDetectPrcParam* p) {
    record("detectOne " + std::to_string(p->detectFlag));
    return QRD_OK;
}
SVScreenGroupIDInfo* QRDProcessorVGetScreenGroupIDInfo(int32_t) {
    return &g_groups;
}
uint32_t QRDProcessorVSetScreenGroupBright(const int32_t* ids, int32_t count, const SVSetGroupBright* p) {
    record("bright device " + std::to_string(ids[0]) + " count " + std::to_string(count) + " group " +
           std::to_string(p->groupId) + " value " + std::to_string(p->brightness));
    return QRD_OK;
}
uint32_t QRDProcessorVSaveSettings(const int32_t* ids, int32_t count) {
    record("save device " + std::to_string(ids[0]) + " count " + std::to_string(count));
    return QRD_OK;
}
}
