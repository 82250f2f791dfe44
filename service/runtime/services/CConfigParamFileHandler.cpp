#include "runtime/services/CConfigParamFileHandler.h"

#include "platform/DeviceRoot.h"
#include "runtime/common/TypeName.h"
#include "runtime/log/CLog.h"
#include "runtime/services/CConfigParamManager.h"
#include "utils/capture/CCaptureDMessageThread.h"
#include "utils/capture/CPowerOnCapturePacketThread.h"

namespace {

constexpr int kDefaultLogLevel = 2;  // info

// Starts or stops one capture thread by its switch in the configuration.
template <typename TThread>
void applySwitch(CConfigParamManager* manager, TThread* thread, const char* key,
                 const std::set<EFIleChange>& changes) {
    if (thread == nullptr) {
        return;
    }
    // No modification in the notice (the file was removed): the capture stops.
    if (changes.count(FileModified) == 0 || manager == nullptr) {
        thread->stopThread();
        return;
    }
    if (manager->getAs<bool>(key, false)) {
        if (thread->threadIsPaused()) {
            thread->startThread();
        }
    } else if (!thread->threadIsPaused()) {
        thread->stopThread();
    }
}

}  // namespace

void CPowerOnCaptureChangeCallBack::onFileChangedCallBack(const std::string& path,
                                                          std::set<EFIleChange> changes) {
    spdlog::info("{} : {}", demangledTypeName(typeid(*this)), "onFileChangedCallBack");
    auto* thread = m_context.powerOnCaptureThread ? m_context.powerOnCaptureThread() : nullptr;
    applySwitch(m_context.manager, thread, "tcpdump_enable", changes);
}

void CDmesgChangeCallBack::onFileChangedCallBack(const std::string& path, std::set<EFIleChange> changes) {
    spdlog::info("{} : {}", demangledTypeName(typeid(*this)), "onFileChangedCallBack");
    auto* thread = m_context.dmessageThread ? m_context.dmessageThread() : nullptr;
    applySwitch(m_context.manager, thread, "dmessage_enable", changes);
}

void CLogLevelChangeCallBack::onFileChangedCallBack(const std::string& path, std::set<EFIleChange> changes) {
    spdlog::info("{} : {}", demangledTypeName(typeid(*this)), "onFileChangedCallBack");
    int level = m_context.manager ? m_context.manager->getAs<int32_t>("spdlog_level", kDefaultLogLevel)
                                  : kDefaultLogLevel;
    spdlog::set_level(static_cast<spdlog::level::level_enum>(level));
}

CConfigParamFileHandler::CConfigParamFileHandler(SConfigParamContext context, const std::string& path)
    : m_context(std::move(context)),
      m_path(platform::devicePath(path)),
      m_watcher(std::make_shared<CLinuxFileWatcher>()) {
    initalize();
}

CConfigParamFileHandler::~CConfigParamFileHandler() {
    // The watcher's thread calls back into this object; it ends first.
    m_watcher->notifyAndWaitThreadStop();
}

bool CConfigParamFileHandler::addWatchFile(const std::string& path,
                                           const std::shared_ptr<CConfigParamChangeCallBackBase>& callback) {
    auto it = m_callbacks.find(path);
    if (it != m_callbacks.end()) {
        it->second.insert(callback);
        return true;
    }
    m_callbacks[path].insert(callback);
    bool ok = m_watcher->addWatchFile(
        path, [this](const std::string& watched, const std::set<EFIleChange>& changes) {
            onFileChangedCallBack(watched, changes);
        });
    if (!ok) {
        spdlog::error("addWatchFile error : {} {}", demangledTypeName(typeid(*this)), "addWatchFile");
    }
    return ok;
}

bool CConfigParamFileHandler::initalize() {
    auto capture = std::make_shared<CPowerOnCaptureChangeCallBack>(m_context);
    auto dmesg = std::make_shared<CDmesgChangeCallBack>(m_context);
    auto level = std::make_shared<CLogLevelChangeCallBack>(m_context);
    bool ok = addWatchFile(m_path, capture);
    ok = addWatchFile(m_path, dmesg) && ok;
    ok = addWatchFile(m_path, level) && ok;
    m_watcher->startWatch();
    return ok;
}

void CConfigParamFileHandler::onFileChangedCallBack(const std::string& path,
                                                    const std::set<EFIleChange>& changes) {
    spdlog::info("configParam file changed : {}", path);
    // An edit takes effect at once: the table is reloaded before the callbacks read it (the load
    // is skipped when the write time did not change).
    if (changes.count(FileModified) != 0 && m_context.manager != nullptr) {
        m_context.manager->loadParamFromFile(path);
    }
    auto it = m_callbacks.find(path);
    if (it == m_callbacks.end()) {
        return;
    }
    for (const auto& callback : it->second) {
        try {
            callback->onFileChangedCallBack(path, changes);
        } catch (const std::exception& e) {
            spdlog::error("configParam callback threw: {}", e.what());
        }
    }
}
