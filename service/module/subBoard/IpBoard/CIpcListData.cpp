#include "module/subBoard/IpBoard/CIpcListData.h"

namespace {
template <class T>
T numberOr(const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<T>() : T{};
}
std::string textOr(const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string{};
}
}  // namespace

CIpcListData::CIpcListData(const nlohmann::json& stored) {
    if (!stored.is_array()) {
        return;
    }
    for (const auto& e : stored) {
        if (!e.is_object()) {
            continue;
        }
        tagSVibIpcInfo info;
        info.id = numberOr<uint16_t>(e, "IpcInfoID");
        info.name = textOr(e, "IpcInfoName");
        info.type = numberOr<uint8_t>(e, "IpcInfoType");
        info.brand = numberOr<uint8_t>(e, "IpcInfoBrand");
        info.addMethod = numberOr<uint8_t>(e, "IpcInfoAddMethod");
        info.url = textOr(e, "IpcInfoUrl");
        m_ipcs.push_back(std::move(info));
    }
}
