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
}  // namespace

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
}

std::vector<bool> CAtpFrame::getEchoLayouts() {
    std::lock_guard<std::mutex> lock(recordMutex());
    return layouts();
}
