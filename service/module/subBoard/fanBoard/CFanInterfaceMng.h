#pragma once

#include <map>
#include <vector>

#include <spdlog/spdlog.h>

// Owner of a board's fans, grouped by kind.
template <class Fan>
class CFanInterfaceMng {
  public:
    using FanKind = uint8_t;
    using FanMap = std::map<FanKind, std::vector<Fan*>>;

    virtual ~CFanInterfaceMng() { fanInterfaceDismental(); }
    virtual void fanInterfaceAssemble() = 0;
    // Deletes every fan; the map itself stays.
    virtual void fanInterfaceDismental() {
        for (auto& kv : m_fanMap) {
            for (Fan*& f : kv.second) {
                delete f;
                f = nullptr;
            }
            kv.second.clear();
        }
    }

  protected:
    FanMap m_fanMap;
};
