#pragma once

#include <optional>
#include <string>

namespace platform {

// Android system properties. The real store goes through the platform's getprop/setprop tools;
// the emulated one keeps them in "<root>/emulated/properties.json".
class IPropertyStore {
  public:
    virtual ~IPropertyStore() = default;
    virtual std::optional<std::string> get(const std::string& name) = 0;
    virtual bool set(const std::string& name, const std::string& value) = 0;
};

IPropertyStore& properties();
void setPropertyStore(IPropertyStore* store);  // nullptr restores the default

}  // namespace platform
