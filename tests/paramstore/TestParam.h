#pragma once

#include <string>

#include "module/base/paramStore/IBaseStoreParam.h"

// A small parameter object for store tests: a name, a counter and a flag that makes it reject
// what it reads.
class CTestParam : public IBaseStoreParam {
  public:
    CTestParam(const std::string& dir, const std::string& path) : IBaseStoreParam(dir, path) {}

    bool paramToJson(nlohmann::json& value) override {
        value["zeta"] = counter;
        value["alpha"] = name;
        value["mid"] = {{"b", 2}, {"a", 1}};
        return true;
    }
    bool loadParamFromJson(const nlohmann::json& value) override {
        if (rejectAll || !value.is_object()) {
            return false;
        }
        if (value.contains("zeta") && value["zeta"].is_number_integer()) {
            counter = value["zeta"].get<int>();
        }
        if (value.contains("alpha") && value["alpha"].is_string()) {
            name = value["alpha"].get<std::string>();
        }
        return true;
    }

    int counter = 0;
    std::string name = "default";
    bool rejectAll = false;
};
