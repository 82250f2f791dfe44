#include "module/subBoard/CSubBoardFactory.h"

#include <spdlog/spdlog.h>

std::map<ESubBoardID, CSubBoardFactory::Creator>& CSubBoardFactory::creators() {
    static std::map<ESubBoardID, Creator> m;
    return m;
}

std::map<ESubBoardID, EBoardSET>& CSubBoardFactory::families() {
    static std::map<ESubBoardID, EBoardSET> m;
    return m;
}

std::map<EDeviceID, std::map<ESubBoardID, CSubBoardFactory::Creator>>& CSubBoardFactory::modelCreators() {
    static std::map<EDeviceID, std::map<ESubBoardID, Creator>> m;
    return m;
}

std::map<EDeviceID, std::map<ESubBoardID, EBoardSET>>& CSubBoardFactory::modelFamilies() {
    static std::map<EDeviceID, std::map<ESubBoardID, EBoardSET>> m;
    return m;
}

void CSubBoardFactory::logRegistered(ESubBoardID type) {
    spdlog::info("Register SubBoardID {}", static_cast<int>(type));
}

CSubBoardSimulator* CSubBoardFactory::createSubBoardObj(uint16_t slot, ESubBoardID type, EBoardSET family,
                                                        uint8_t valid, CDeviceSimulator* owner) {
    auto c = creators().find(type);
    if (c == creators().end()) {
        return nullptr;
    }
    auto f = families().find(type);
    const EBoardSET set = f != families().end() ? f->second : family;
    spdlog::info("createSubBoardObj: slot:{}, boardType:{}, boardSet:{}, bValid:{}", slot,
                 static_cast<int>(type), static_cast<int>(set), valid);
    return c->second(slot, type, set, valid, owner);
}

CSubBoardSimulator* CSubBoardFactory::createSubBoardObj(EDeviceID model, uint16_t slot, ESubBoardID type,
                                                        EBoardSET /*family*/, uint8_t valid,
                                                        CDeviceSimulator* owner) {
    auto m = modelCreators().find(model);
    if (m != modelCreators().end()) {
        auto c = m->second.find(type);
        if (c != m->second.end()) {
            EBoardSET set = EBoardSET_None;
            auto fm = modelFamilies().find(model);
            if (fm != modelFamilies().end()) {
                auto f = fm->second.find(type);
                if (f != fm->second.end()) {
                    set = f->second;
                }
            }
            return c->second(slot, type, set, valid, owner);
        }
    }
    spdlog::error("CSubBoardSimulator* createSubBoardObj nullptr!!! id:{}, slot:{}, boardType:{}",
                  static_cast<int>(model), slot, static_cast<int>(type));
    return nullptr;
}
