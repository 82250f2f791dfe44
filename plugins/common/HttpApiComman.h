#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <rapidjson/document.h>

namespace PDHttpAPI {

enum HttpApiReponseCode : int32_t {
    HTTP_API_SUCCESS = 20000,
    HTTP_API_CHECK_FAILED = 20002,
};

using CheckResult = std::pair<HttpApiReponseCode, std::string>;

// Typed member checks of JSON bodies: a missing member or one of another JSON type fails with a
// text naming the key; the output is written only on success.
namespace HttpApiComman {

// Object or array (or any type) member: moved into `out` (the member becomes null).
CheckResult checkValueWithType(rapidjson::Value& object, const std::string& key, rapidjson::Value& out,
                               rapidjson::Type expected);
// A number that is a 32-bit integer.
CheckResult checkValueWithType(rapidjson::Value& object, const std::string& key, int32_t& out);
// Any number, narrowed to float.
CheckResult checkValueWithType(rapidjson::Value& object, const std::string& key, float& out);
CheckResult checkValueWithType(rapidjson::Value& object, const std::string& key, bool& out);
CheckResult checkValueWithType(rapidjson::Value& object, const std::string& key, std::string& out);

}  // namespace HttpApiComman
}  // namespace PDHttpAPI
