#include "HttpApiComman.h"

#include <fmt/format.h>

namespace PDHttpAPI::HttpApiComman {
namespace {

// JSON type numbers as the check texts name them.
constexpr int kTypeNumber = rapidjson::kNumberType;

CheckResult notFound(const std::string& key) {
    return {HTTP_API_CHECK_FAILED, fmt::format("Key '{}' not found", key)};
}

CheckResult mismatch(const std::string& key, int expected, int actual) {
    return {HTTP_API_CHECK_FAILED,
            fmt::format("Key '{}' type mismatch (expected {}, actual {})", key, expected, actual)};
}

rapidjson::Value* findMember(rapidjson::Value& object, const std::string& key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    auto it = object.FindMember(rapidjson::StringRef(key.data(), key.size()));
    return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace

CheckResult checkValueWithType(rapidjson::Value& object, const std::string& key, rapidjson::Value& out,
                               rapidjson::Type expected) {
    auto* member = findMember(object, key);
    if (member == nullptr) {
        return notFound(key);
    }
    if (member->GetType() != expected) {
        return mismatch(key, expected, member->GetType());
    }
    out = std::move(*member);  // rapidjson moves on assignment; the member is left null
    return {HTTP_API_SUCCESS, {}};
}

CheckResult checkValueWithType(rapidjson::Value& object, const std::string& key, int32_t& out) {
    auto* member = findMember(object, key);
    if (member == nullptr) {
        return notFound(key);
    }
    if (!member->IsNumber()) {
        return mismatch(key, kTypeNumber, member->GetType());
    }
    // A fraction or a value beyond 32 bits is not an integer of this field.
    if (!member->IsInt()) {
        return {HTTP_API_CHECK_FAILED, fmt::format("Key '{}' is not a 32-bit integer", key)};
    }
    out = member->GetInt();
    return {HTTP_API_SUCCESS, {}};
}

CheckResult checkValueWithType(rapidjson::Value& object, const std::string& key, float& out) {
    auto* member = findMember(object, key);
    if (member == nullptr) {
        return notFound(key);
    }
    if (!member->IsNumber()) {
        return mismatch(key, kTypeNumber, member->GetType());
    }
    out = static_cast<float>(member->GetDouble());
    return {HTTP_API_SUCCESS, {}};
}

CheckResult checkValueWithType(rapidjson::Value& object, const std::string& key, bool& out) {
    auto* member = findMember(object, key);
    if (member == nullptr) {
        return notFound(key);
    }
    if (!member->IsBool()) {
        return mismatch(key, rapidjson::kTrueType, member->GetType());
    }
    out = member->GetBool();
    return {HTTP_API_SUCCESS, {}};
}

CheckResult checkValueWithType(rapidjson::Value& object, const std::string& key, std::string& out) {
    auto* member = findMember(object, key);
    if (member == nullptr) {
        return notFound(key);
    }
    if (!member->IsString()) {
        return mismatch(key, rapidjson::kStringType, member->GetType());
    }
    out.assign(member->GetString(), member->GetStringLength());
    return {HTTP_API_SUCCESS, {}};
}

}  // namespace PDHttpAPI::HttpApiComman
