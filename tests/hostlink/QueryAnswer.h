#pragma once

#include <cstdint>
#include <vector>

#include "core/factory/CObjectFactory.h"
#include "core/frame/CBaseFrame.h"
#include "hostlink/HostFrameBuilder.h"

// The block of a 000100 query for the code (after the 8-byte single-answer header), answered by
// the query handler in this process; empty when there is no single answer.
inline std::vector<uint8_t> queryBlock(uint16_t code, const std::vector<uint8_t>& params = {}) {
    HostFrame f = queryFrame(code);
    f.payload.insert(f.payload.end(), params.begin(), params.end());
    auto handler = CObjectFactory::createSharedPtrObject<CBaseFrame>("CHostToArmFrame000100");
    handler->setFrameWrapper(f.wrapper());
    auto answers = handler->process();
    if (answers.size() != 1) {
        return {};
    }
    const auto& a = answers[0];
    return std::vector<uint8_t>(a->data.get() + 8, a->data.get() + a->bufferSize);
}
