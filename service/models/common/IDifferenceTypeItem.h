#pragma once

#include <cstdint>
#include <string>

enum EDeviceID : uint8_t;

// Base of every per-model item: the class name it was registered under and the model it was
// made for.
class IDifferenceTypeItem {
  public:
    IDifferenceTypeItem(EDeviceID id, std::string className)
        : m_className(std::move(className)), m_deviceId(id) {}
    virtual ~IDifferenceTypeItem() = default;
    virtual std::string getClassName() const { return m_className; }
    virtual EDeviceID GetDifferenceType() const { return m_deviceId; }

  private:
    std::string m_className;
    EDeviceID m_deviceId;
};
