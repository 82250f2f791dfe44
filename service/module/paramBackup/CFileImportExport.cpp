#include "module/paramBackup/CFileImportExport.h"

#include <mutex>

#include <spdlog/spdlog.h>

#include "module/base/simulator/CDeviceSimulatorHelper.h"

namespace {
std::mutex g_outcomeMutex;
std::vector<std::string>& outcomeList() {
    static std::vector<std::string> list;
    return list;
}
void record(std::string outcome) {
    std::lock_guard<std::mutex> lock(g_outcomeMutex);
    outcomeList().push_back(std::move(outcome));
}
}  // namespace

std::vector<std::string> fileImportExport::outcomes() {
    std::lock_guard<std::mutex> lock(g_outcomeMutex);
    return outcomeList();
}

void CImportFileNotify::updateProcessInfo() {
    CDeviceSimulatorHelper* helper = CDeviceSimulatorHelper::current();
    if (helper == nullptr) {
        return;
    }
    if (helper->getDevicesWorkStatus(EDeviceWorkStatus_Upgrade)) {
        spdlog::error("some chips is upgrading!!!");
        record("import refused " + std::to_string(m_kind));
        return;
    }
    if (!helper->claimDeviceWorkStatus(EDeviceWorkStatus_FileTransfer)) {
        spdlog::error("The device is undergoing import file operations");
        record("import refused " + std::to_string(m_kind));
        return;
    }
    switch (m_kind) {
        case EFileImportExportType_UpgradeFile:
        case EFileImportExportType_ParamBackup:
        case EFileImportExportType_ButtonLayout:
            // \todo the imports themselves come with the backup, upgrade and central-control work.
            spdlog::info("CImportFileNotify: import kind {} work mode {} backup {}", m_kind, m_workMode,
                         m_backEnable);
            record("import " + std::to_string(m_kind));
            break;
        default:
            spdlog::error("unknow import type!");
            record("import unknown " + std::to_string(m_kind));
            break;
    }
    helper->setDeviceWorkStatus(EDeviceWorkStatus_FileTransfer, 0);
}

void CExportFileNotify::updateProcessInfo() {
    switch (m_kind) {
        case EFileImportExportType_LogArchive:
        case EFileImportExportType_ButtonLayout:
            // \todo the exports themselves come with the log archive and central-control work.
            spdlog::info("CExportFileNotify: export kind {}", m_kind);
            record("export " + std::to_string(m_kind));
            break;
        default:
            spdlog::error("CExportFileNotify: export kind {} refused", m_kind);
            record("export refused " + std::to_string(m_kind));
            break;
    }
}

void CExportBackUpFile::updateProcessInfo() {
    // \todo the copy of the backup archive comes with the backup work.
    spdlog::info("CExportBackUpFile: backup kind {} index {}", m_kind, m_index);
    record("export backup " + std::to_string(m_kind) + " " + std::to_string(m_index));
}
