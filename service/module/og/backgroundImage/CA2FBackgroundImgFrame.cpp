#include "module/og/backgroundImage/CA2FBackgroundImgFrame.h"

#include <mutex>

#include <spdlog/spdlog.h>

namespace {
std::mutex& recordMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& sends() {
    static std::vector<std::string> s;
    return s;
}
void recordSend(const std::string& name, size_t boards) {
    spdlog::info("CA2FBackgroundImgFrame::{} boards {}", name, boards);
    std::lock_guard<std::mutex> lock(recordMutex());
    sends().push_back(name);
}
}  // namespace

void CA2FBackgroundImgFrame::sendBackGroundImageParamAndData(const std::vector<SBoard>& boards) {
    recordSend("sendBackGroundImageParamAndData", boards.size());
}

void CA2FBackgroundImgFrame::sendBackGroundImageParam(const std::vector<SBoard>& boards) {
    recordSend("sendBackGroundImageParam", boards.size());
}

SFrameWrapperList CA2FBackgroundImgFrame::backgroundImageParam_ex(const std::vector<SBoard>& boards,
                                                                  uint8_t /*arg*/) {
    recordSend("backgroundImageParam_ex", boards.size());
    return {};
}

std::vector<std::string> CA2FBackgroundImgFrame::getSends() {
    std::lock_guard<std::mutex> lock(recordMutex());
    return sends();
}
