#pragma once

#include <memory>

#include <spdlog/spdlog.h>

#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/paramBackup/CFileImportExport.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/worker/CWorkerManager.h"

// The file import and export notices: each queues its worker on the pool.
class CFileNoticeCommand : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

  protected:
    void queue(const std::shared_ptr<CBaseEvent>& worker) const {
        CWorkerManager* workers = CCenterManager::getInstance().getWorkerManager();
        try {
            if (workers == nullptr || !workers->run(worker, EVENT_RUN_ASYNC)) {
                spdlog::error("{}: worker not queued", getClassName());
            }
        } catch (const std::exception& e) {
            spdlog::error("{}: worker not queued: {}", getClassName(), e.what());
        }
    }
    void queueImport(uint8_t kind) const {
        queue(std::make_shared<CImportFileNotify>(kind, m_cmdId, sourceInterface(), nullptr));
    }
    void queueExport(uint8_t kind) const {
        queue(std::make_shared<CExportFileNotify>(kind, m_cmdId, sourceInterface(), nullptr));
    }
};
