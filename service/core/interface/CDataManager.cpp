#include "core/interface/CDataManager.h"

#include <spdlog/spdlog.h>

#include "core/output/COutputFrames.h"
#include "core/output/COutputManager.h"
#include "core/parser/CFtaParser.h"
#include "core/parser/CHtaParser.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/log/CLog.h"

CDataManager::CDataManager() : IBaseThread("CDataManager"), m_start(std::chrono::steady_clock::now()) {}

CDataManager::~CDataManager() {
    notifyAndWaitThreadStop();
    CHtaParser::releaseInstance();
    CFtaParser::releaseInstance();
}

void CDataManager::setInputFrame(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame) {
        return;
    }
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_inputMutex);
        wasEmpty = m_input.empty();
        m_input.push_back(frame);
    }
    if (wasEmpty) {
        m_inputCv.notify_one();
    }
}

void CDataManager::post(std::function<void()> task) {
    if (!task) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_inputMutex);
        m_tasks.push_back(std::move(task));
    }
    m_inputCv.notify_one();
}

void CDataManager::runTasks(std::vector<std::function<void()>>& tasks) {
    for (auto& task : tasks) {
        try {
            task();
        } catch (const std::exception& e) {
            spdlog::error("CDataManager: posted task threw: {}", e.what());
        }
    }
    tasks.clear();
}

void CDataManager::setOutputFrame(const std::shared_ptr<SFrameWrapper>& frame) {
    if (!frame) {
        return;
    }
    setOutputFrame(std::static_pointer_cast<COutputBaseFrame>(std::make_shared<COutputRawFrame>(frame)));
}

void CDataManager::setOutputFrame(const std::shared_ptr<COutputBaseFrame>& frame) {
    COutputManager* om = CCenterManager::getInstance().getOutputManager();
    if (om == nullptr || !frame) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_outputMutex);
    om->setOutputBaseFrame(frame);
}

uint64_t CDataManager::getTimeStamp() const {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start)
            .count());
}

void CDataManager::ThreadRun() {
    std::vector<std::shared_ptr<SFrameWrapper>> frames;
    std::vector<std::function<void()>> tasks;
    {
        std::unique_lock<std::mutex> lock(m_inputMutex);
        while (m_input.empty() && m_tasks.empty() && threadIsRunning()) {
            m_inputCv.wait_for(lock, kStopPoll);
        }
        frames.swap(m_input);
        tasks.swap(m_tasks);
    }
    dispatch(frames, true);
    runTasks(tasks);
}

void CDataManager::processPending() {
    std::vector<std::shared_ptr<SFrameWrapper>> frames;
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_inputMutex);
        frames.swap(m_input);
        tasks.swap(m_tasks);
    }
    dispatch(frames, false);
    runTasks(tasks);
}

void CDataManager::dispatch(std::vector<std::shared_ptr<SFrameWrapper>>& frames, bool stopAware) {
    for (auto& frame : frames) {
        // A stop request ends the batch between two frames: what follows is dropped, not handled
        // by parsers that are about to go.
        if (stopAware && !threadIsRunning()) {
            spdlog::info("CDataManager stops with {} frames unhandled", frames.size());
            break;
        }
        try {
            switch (frame->channelType) {
                case FrameChannelType_HTA_LAN:
                case FrameChannelType_HTA_USB:
                case FrameChannelType_HTA_RS232:
                case FrameChannelType_FATA_RS232:
                case FrameChannelType_LATA_RS232:
                    CHtaParser::getInstance()->setInputFrame(frame);
                    break;
                case FrameChannelType_FTA_SPI:
                case FrameChannelType_FTA_LAN:
                    CFtaParser::getInstance()->setInputFrame(frame);
                    break;
                case FrameChannelType_ARM_IIC7:
                    CArmToRKParser::getInstance()->setInputFrame(frame);
                    break;
                default:
                    ASSERT_PRINTF("");
                    break;
            }
        } catch (const std::exception& e) {
            // One faulty handler must not end the thread every frame goes through.
            spdlog::error("CDataManager: handling {} threw: {}", frame->toString(), e.what());
        }
    }
    frames.clear();
}
