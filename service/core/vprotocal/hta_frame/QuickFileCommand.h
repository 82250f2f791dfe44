#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include <spdlog/fmt/bin_to_hex.h>
#include <spdlog/spdlog.h>

#include "core/vprotocal/hta_frame/CHostToArmFrameGroups.h"
#include "module/quickFileOp/CQuickFile.h"
#include "platform/ByteOrder.h"
#include "runtime/app/CCenterManager.h"
#include "runtime/worker/CWorkerManager.h"

// What the four quick-file commands share: the head, the type check and the hand-over of the
// operation to the worker pool.
class CQuickFileCommand : public CHostToArmFrame00 {
  public:
    using CHostToArmFrame00::CHostToArmFrame00;

  protected:
    static tagUQuickFileFeature featureOf(const std::vector<uint8_t>& head) {
        tagUQuickFileFeature feature{};
        std::copy_n(head.begin() + quickFileRequest::kOffFeature, feature.size(), feature.begin());
        return feature;
    }
    static uint32_t fieldOf(const std::vector<uint8_t>& head, size_t offset) {
        return offset + 4 <= head.size() ? bytes::getLE32(head.data() + offset) : 0;
    }

    void runOperation(EQuickFileType type, const tagUQuickFileFeature& feature, EQuickFileOp op,
                      std::vector<uint8_t>&& request) const {
        auto process = std::make_shared<CQuickFileOpProcess>(type, feature, op, std::move(request), m_cmdId,
                                                             sourceInterface(), nullptr);
        CWorkerManager* workers = CCenterManager::getInstance().getWorkerManager();
        try {
            if (workers == nullptr || !workers->run(process, EVENT_RUN_ASYNC)) {
                spdlog::error("{}: quick-file operation not queued", getClassName());
            }
        } catch (const std::exception& e) {
            spdlog::error("{}: quick-file operation not queued: {}", getClassName(), e.what());
        }
    }
};
