#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "runtime/services/CLinuxFileWatcher.h"

class CConfigParamManager;
class CPowerOnCapturePacketThread;
class CCaptureDMessageThread;

// What the change callbacks act on. The central manager fills it with its debug-configuration
// manager and the thread manager's two capture threads.
struct SConfigParamContext {
    CConfigParamManager* manager = nullptr;
    std::function<CPowerOnCapturePacketThread*()> powerOnCaptureThread;
    std::function<CCaptureDMessageThread*()> dmessageThread;
};

class CConfigParamChangeCallBackBase {
  public:
    explicit CConfigParamChangeCallBackBase(SConfigParamContext context) : m_context(std::move(context)) {}
    virtual ~CConfigParamChangeCallBackBase() = default;
    virtual void onFileChangedCallBack(const std::string& path, std::set<EFIleChange> changes) = 0;

  protected:
    SConfigParamContext m_context;
};

// "tcpdump_enable": runs or stops the power-on packet capture.
class CPowerOnCaptureChangeCallBack : public CConfigParamChangeCallBackBase {
  public:
    using CConfigParamChangeCallBackBase::CConfigParamChangeCallBackBase;
    void onFileChangedCallBack(const std::string& path, std::set<EFIleChange> changes) override;
};

// "dmessage_enable": runs or stops the kernel-message capture.
class CDmesgChangeCallBack : public CConfigParamChangeCallBackBase {
  public:
    using CConfigParamChangeCallBackBase::CConfigParamChangeCallBackBase;
    void onFileChangedCallBack(const std::string& path, std::set<EFIleChange> changes) override;
};

// "spdlog_level": level of every logger and default level of loggers made later.
class CLogLevelChangeCallBack : public CConfigParamChangeCallBackBase {
  public:
    using CConfigParamChangeCallBackBase::CConfigParamChangeCallBackBase;
    void onFileChangedCallBack(const std::string& path, std::set<EFIleChange> changes) override;
};

// Watches the debug configuration file and, on each change notice, reloads it and lets the
// change callbacks apply it (on the watcher's thread).
class CConfigParamFileHandler {
  public:
    // `path` is the device path of the file (resolved under the device root).
    explicit CConfigParamFileHandler(SConfigParamContext context, const std::string& path = kConfigFile);
    virtual ~CConfigParamFileHandler();

    virtual void onFileChangedCallBack(const std::string& path, const std::set<EFIleChange>& changes);
    // Registers the three callbacks and starts the watcher; true when all three registered.
    virtual bool initalize();
    bool addWatchFile(const std::string& path,
                      const std::shared_ptr<CConfigParamChangeCallBackBase>& callback);

    static constexpr const char* kConfigFile = "/data/local/videoProcessor/paramConfig.json";

  private:
    SConfigParamContext m_context;
    std::string m_path;
    std::map<std::string, std::set<std::shared_ptr<CConfigParamChangeCallBackBase>>> m_callbacks;
    std::shared_ptr<CLinuxFileWatcher> m_watcher;
};
