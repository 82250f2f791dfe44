#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "QrdRecords.h"

// The daemon's seam over the device-control library: one method per exported function, same name
// and arguments. Handlers only ever talk to this interface.
class IQrdApi {
  public:
    virtual ~IQrdApi() = default;
#define QRD_FN(R, name, params, args) virtual R name params = 0;
#include "QrdFunctions.def"
#undef QRD_FN
};

// What a function the library does not offer answers: the missing-device status, no record,
// a zero count.
template <class R>
R qrdMissingResult() {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, uint32_t>) {
        return QRD_ERR_DEVICE_MISSING;
    } else {
        return R{};
    }
}

// Every function answers as if the library did not offer it. Test fakes override what they serve.
class QrdApiAbsent : public IQrdApi {
  public:
#define QRD_FN(R, name, params, args) \
    R name params override {          \
        return qrdMissingResult<R>(); \
    }
#include "QrdFunctions.def"
#undef QRD_FN
};

// Forwards to the library's exported functions, each resolved by name once at construction.
class QrdForwarder : public IQrdApi {
  public:
    // `library`: file name or path handed to the dynamic loader.
    explicit QrdForwarder(const std::string& library = "libQRDDevice.so");
    ~QrdForwarder() override;

    bool libraryLoaded() const { return m_handle != nullptr; }
    const std::vector<std::string>& missingFunctions() const { return m_missing; }

#define QRD_FN(R, name, params, args)                                                             \
    R name params override {                                                                      \
        using Fn = R(*) params;                                                                   \
        return m_##name != nullptr ? reinterpret_cast<Fn>(m_##name) args : qrdMissingResult<R>(); \
    }
#include "QrdFunctions.def"
#undef QRD_FN

  private:
    void* m_handle = nullptr;
    std::vector<std::string> m_missing;
#define QRD_FN(R, name, params, args) void* m_##name = nullptr;
#include "QrdFunctions.def"
#undef QRD_FN
};

// The process's library seam (the forwarder unless a test installed another).
IQrdApi& qrdApi();
void setQrdApi(IQrdApi* api);  // nullptr restores the forwarder
