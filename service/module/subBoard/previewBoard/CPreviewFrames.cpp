#include "module/subBoard/previewBoard/CPreviewFrames.h"

#include <mutex>

#include <spdlog/spdlog.h>

namespace {
std::mutex& recordMutex() {
    static std::mutex m;
    return m;
}
std::vector<CA2FPreviewFrame::SEchoSample>& samples() {
    static std::vector<CA2FPreviewFrame::SEchoSample> s;
    return s;
}
std::vector<bool>& layouts() {
    static std::vector<bool> l;
    return l;
}
std::vector<std::string>& sends() {
    static std::vector<std::string> s;
    return s;
}
void recordSend(const std::string& name) {
    spdlog::info("preview frame {}", name);
    std::lock_guard<std::mutex> lock(recordMutex());
    sends().push_back(name);
}
}  // namespace

std::vector<std::string> previewFrameSends() {
    std::lock_guard<std::mutex> lock(recordMutex());
    return sends();
}

SFrameWrapperList CA2FPreviewFrame::setEchoParam_ex() {
    recordSend("setEchoParam_ex");
    return {};
}
void CA2FPreviewFrame::setEchoParam() {
    recordSend("setEchoParam");
}
SFrameWrapperList CA2FPreviewFrame::setPreviewEchoMode() {
    recordSend("setPreviewEchoMode");
    return {};
}
void CA2FPreviewFrame::setPreviewSample() {
    recordSend("setPreviewSample");
}
void CA2FPreviewFrame::setEchoSample() {
    recordSend("setEchoSample");
}
void CA2FPreviewFrame::fillEchoSample_noBatchEnd(
    const std::vector<std::shared_ptr<COutputGroup>>& /*groups*/) {
    recordSend("fillEchoSample_noBatchEnd");
}
void CAtpFrame::sendPreviewLayout() {
    recordSend("sendPreviewLayout");
}
void CAtpFrame::sendDisplayMode(uint8_t /*port*/) {
    recordSend("sendDisplayMode");
}
void CAtpFrame::setPortDisplayMultiPageNum() {
    recordSend("setPortDisplayMultiPageNum");
}
void CAtpFrame::setPortDisplayMultiPageCarousel() {
    recordSend("setPortDisplayMultiPageCarousel");
}
void CAtpFrame::setPortAllLayers() {
    recordSend("setPortAllLayers");
}
void CAtpFrame::setPortDisplayLogo() {
    recordSend("setPortDisplayLogo");
}
void CAtpFrame::setPortDisplayExclusiveLayer() {
    recordSend("setPortDisplayExclusiveLayer");
}
void CAtpFrame::sendEchoName() {
    recordSend("sendEchoName");
}
void CAtpFrame::sendSubPreviewLayout(uint16_t /*slot*/, uint8_t /*boardType*/) {
    recordSend("sendSubPreviewLayout");
}

void CA2FPreviewFrame::setEchoSample(const std::vector<std::shared_ptr<COutputGroup>>& groups, bool enable) {
    spdlog::info("CA2FPreviewFrame::setEchoSample groups {} enable {}", groups.size(), enable);
    std::lock_guard<std::mutex> lock(recordMutex());
    samples().push_back({groups.size(), enable});
}

std::vector<CA2FPreviewFrame::SEchoSample> CA2FPreviewFrame::getEchoSamples() {
    std::lock_guard<std::mutex> lock(recordMutex());
    return samples();
}

void CAtpFrame::sendEchoLayout(bool enable) {
    spdlog::info("CAtpFrame::sendEchoLayout enable {}", enable);
    std::lock_guard<std::mutex> lock(recordMutex());
    layouts().push_back(enable);
    sends().push_back("sendEchoLayout");
}

std::vector<bool> CAtpFrame::getEchoLayouts() {
    std::lock_guard<std::mutex> lock(recordMutex());
    return layouts();
}
