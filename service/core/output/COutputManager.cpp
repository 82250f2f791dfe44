#include "core/output/COutputManager.h"

#include <atomic>

#include <spdlog/spdlog.h>

#include "core/interface/CDataManager.h"
#include "runtime/app/CCenterManager.h"

namespace {
std::atomic<int64_t> g_frontPanelFd{0};
std::atomic<int64_t> g_lightBoardFd{0};
std::atomic<int64_t> g_externalFd{0};
// Frames to the FPGA link shorter than this cannot hold its link header and command.
constexpr uint64_t kMinFpgaLanFrame = 48;
int64_t frameSquence = 0;
}  // namespace

void COutputManager::setSerialDescriptors(int64_t frontPanel, int64_t lightBoard, int64_t external) {
    g_frontPanelFd.store(frontPanel);
    g_lightBoardFd.store(lightBoard);
    g_externalFd.store(external);
}

COutputManager::COutputManager() {
    m_threads.push_back(new CBaseOutputThread("CBaseOutputThread"));
    m_threads.push_back(new CFpgaLanOutputThread("CFpgaLanOutputThread"));
    m_threads.push_back(new CFpgaSpiOutputThread("CFpgaSpiOutputThread"));
    m_threads.push_back(new CArmIICOutputThread("CArmIICOutputThread"));
    for (auto* t : m_threads) {
        t->initThread();
    }
    static const EFrameChannelType kOrder[] = {
        FrameChannelType_ATF_SPI,    FrameChannelType_ATF_LAN,    FrameChannelType_ATH_LAN,
        FrameChannelType_ATH_USB,    FrameChannelType_ATH_RS232,  FrameChannelType_FATA_RS232,
        FrameChannelType_ATFA_RS232, FrameChannelType_HTA_LAN,    FrameChannelType_FTA_SPI,
        FrameChannelType_ATLA_RS232, FrameChannelType_LATA_RS232, FrameChannelType_HTA_RS232,
        FrameChannelType_ARM_IIC7};
    for (auto type : kOrder) {
        for (auto* t : m_threads) {
            if (t->isAdapted(type)) {
                m_table[type] = t;
            }
        }
    }
}

COutputManager::~COutputManager() {
    for (auto* t : m_threads) {
        t->notifyAndWaitThreadStop();
        delete t;
    }
    m_threads.clear();
    m_table.clear();
}

CBaseOutputThread* COutputManager::getOutputThread(EFrameChannelType type) {
    auto it = m_table.find(type);
    if (it == m_table.end()) {
        spdlog::critical("OutputThread not exist: {}", static_cast<int>(type));
        return nullptr;
    }
    return it->second;
}

void COutputManager::updateOutputFrameTimeStamp(const std::shared_ptr<SFrameWrapper>& frame) {
    frame->tm = frameSquence++;
    CDataManager* dm = CCenterManager::getInstance().getDataManager();
    frame->time = dm != nullptr ? static_cast<int64_t>(dm->getTimeStamp()) : 0;
}

void COutputManager::updateOutputFrameInterface(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame || frame->interface.fd != 0) {
        return;
    }
    if (frame->channelType == FrameChannelType_ATFA_RS232) {
        frame->interface.fd = g_frontPanelFd.load();
    }
    if (frame->channelType == FrameChannelType_ATLA_RS232) {
        frame->interface.fd = g_lightBoardFd.load();
    }
    if (frame->channelType == FrameChannelType_ATH_RS232 ||
        frame->channelType == FrameChannelType_HTA_RS232) {
        frame->interface.fd = g_externalFd.load();
    }
}

void COutputManager::updateOutputFrameControlType(const std::shared_ptr<SFrameWrapper>& frame) {
    if (frame && frame->channelType == FrameChannelType_ATF_LAN && frame->bufferSize < kMinFpgaLanFrame) {
        spdlog::error("{}: sfw->bufferSize len = {}< channel len", "updateOutputFrameControlType",
                      frame->bufferSize);
    }
}

void COutputManager::setOutputBaseFrame(const std::shared_ptr<COutputBaseFrame>& frame) {
    CBaseOutputThread* thread = getOutputThread(frame->channelType());
    if (thread == nullptr || !thread->isOutputFrameThrough(frame)) {
        spdlog::debug("{}/{} isOutputFrameThrough false", m_name, "setOutputBaseFrame");
        return;
    }
    for (const auto& w : frame->getFrameWrappers()) {
        if (w) {
            updateOutputFrameTimeStamp(w);
        }
        updateOutputFrameInterface(w);
        updateOutputFrameControlType(w);
    }
    thread->setOutputFrame(frame);
}
