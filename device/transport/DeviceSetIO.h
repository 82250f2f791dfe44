#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "transport/CmdAnalysis.h"
#include "transport/CreateSetInfo.h"
#include "transport/DeviceChainIO.h"

// Transport status words.
namespace setio {
constexpr uint32_t kNoPacker = 0xE0830001;
constexpr uint32_t kNotOffered = 0xE0830002;
constexpr uint32_t kNoLinkForAddress = 0xE0830020;
constexpr uint32_t kNoLinkForDevice = 0xE0830240;
// A chain whose first link is closed: nothing was sent, which is a failure, not a success.
constexpr uint32_t kFirstLinkClosed = 0xE0831513;
constexpr uint8_t kConnectObjectFlags = 2;
constexpr EnOperator kOpConnectObject = 0x0082;
}  // namespace setio

// One device's (or link's) result of a list send.
struct SReturnInfo {
    uint32_t address = 0;
    uint32_t result = 0;
    std::vector<uint8_t> answer;
};

// The request arguments every send packs.
struct SSendRequest {
    EnOperator op = 0;
    uint8_t subCommand = 0;
    int relayPort = 0;
    uint8_t flags = 0;
    STxAdditionalData* extras = nullptr;
    const uint8_t* payload = nullptr;
    uint32_t length = 0;
};

// What a device set sends through: its packer, its links and the lock held for one whole send.
class CDeviceSetIO {
  public:
    explicit CDeviceSetIO(const SCreateSetInfo& info);
    virtual ~CDeviceSetIO() = default;

    virtual bool AddChainIO(CDeviceChainIO* link) = 0;
    virtual bool RemoveChainIO(unsigned int address) = 0;
    virtual void RemoveAllChainIO() = 0;
    virtual bool GetChainIOInfo(std::vector<CDeviceChainIO*>& out) = 0;
    virtual void SortChainIO() {}
    virtual uint32_t SendData(uint32_t id, const SSendRequest& request) = 0;
    virtual int SendData(const std::vector<uint32_t>& ids, const SSendRequest& request,
                         std::vector<SReturnInfo>& results) = 0;
    virtual uint32_t SendReceiveData(uint32_t id, const SSendRequest& request, uint32_t timeOutMs,
                                     uint8_t* answer, uint32_t* answerLength) = 0;
    // Star-net sets: one exchange per addressed link ({0xFFFFFFFF}: every link), each answer kept
    // with its link's address. 0 when nothing was sent.
    virtual int SendReceiveData(const std::vector<uint32_t>& /*ids*/, const SSendRequest& /*request*/,
                                uint32_t /*timeOutMs*/, std::vector<SReturnInfo>& /*results*/) {
        return 0;
    }
    bool IsStarNet() const { return m_starNet; }
    virtual uint32_t EnableDataActiveUpdate(uint32_t id, const uint8_t* payload, uint32_t length,
                                            ActiveUpdateFunction& function, STxAdditionalData* extras) = 0;
    virtual uint32_t DisableDataActiveUpdate(uint32_t id) = 0;
    virtual bool GetIsEnableDataActiveUpdate(uint32_t id) = 0;

    unsigned int GetCreateIPAddr() const { return m_createAddress; }
    void SetCurScreenGroupInfo(const SCurScreenGroupInfo& info);

  protected:
    // Runs each record over its link and waits until every link has ended its exchange.
    static void run(const std::vector<std::pair<CDeviceChainIO*, CSendCmdReceiveData*>>& pairs);

    std::unique_ptr<CCmdAnalysis> m_packer;
    std::recursive_mutex m_lock;
    unsigned int m_createAddress = 0;
    bool m_starNet = false;
};

// The transport of network sets: one link in chain mode, several in star-net mode, where a device
// id is the address of its processor's link.
class CDeviceSetIONet : public CDeviceSetIO {
  public:
    CDeviceSetIONet(const SCreateSetInfo& info, CDeviceChainIO* first);

    bool AddChainIO(CDeviceChainIO* link) override;
    bool RemoveChainIO(unsigned int address) override;
    void RemoveAllChainIO() override;
    bool GetChainIOInfo(std::vector<CDeviceChainIO*>& out) override;
    void SortChainIO() override;
    uint32_t SendData(uint32_t id, const SSendRequest& request) override;
    int SendData(const std::vector<uint32_t>& ids, const SSendRequest& request,
                 std::vector<SReturnInfo>& results) override;
    uint32_t SendReceiveData(uint32_t id, const SSendRequest& request, uint32_t timeOutMs, uint8_t* answer,
                             uint32_t* answerLength) override;
    int SendReceiveData(const std::vector<uint32_t>& ids, const SSendRequest& request, uint32_t timeOutMs,
                        std::vector<SReturnInfo>& results) override;
    uint32_t EnableDataActiveUpdate(uint32_t id, const uint8_t* payload, uint32_t length,
                                    ActiveUpdateFunction& function, STxAdditionalData* extras) override;
    uint32_t DisableDataActiveUpdate(uint32_t id) override;
    bool GetIsEnableDataActiveUpdate(uint32_t id) override;

  private:
    void pack(const SSendRequest& request, uint32_t device, uint16_t answers, CSendCmdReceiveData& record);
    CDeviceChainIO* linkFor(uint32_t id, bool openOnly);
    CDeviceChainIO* connectLinkFor(uint32_t id);

    std::vector<CDeviceChainIO*> m_links;
};

// The transport of a set reached by USB: one link whose exchange ends before WriteRead returns.
class CDeviceSetIOUSB : public CDeviceSetIO {
  public:
    // The id table of a list send; a longer list is refused.
    static constexpr size_t kMaxIds = 4096;
    static constexpr uint32_t kAllDevices8 = 255;
    static constexpr uint32_t kNotPacked = 0xE0830022;
    static constexpr uint32_t kUnpackRefused = 0xE0830035;
    static constexpr uint32_t kNoAnswer = 0x80000008;

    CDeviceSetIOUSB(const SCreateSetInfo& info, CDeviceChainIO* link)
        : CDeviceSetIO(info), m_pUSBChainIO(link) {}

    bool AddChainIO(CDeviceChainIO* link) override {
        m_pUSBChainIO = link;
        return true;
    }
    bool RemoveChainIO(unsigned int address) override;
    void RemoveAllChainIO() override { m_pUSBChainIO = nullptr; }
    bool GetChainIOInfo(std::vector<CDeviceChainIO*>& out) override;
    uint32_t SendData(uint32_t id, const SSendRequest& request) override;
    int SendData(const std::vector<uint32_t>& ids, const SSendRequest& request,
                 std::vector<SReturnInfo>& results) override;
    uint32_t SendReceiveData(uint32_t id, const SSendRequest& request, uint32_t timeOutMs, uint8_t* answer,
                             uint32_t* answerLength) override;
    uint32_t EnableDataActiveUpdate(uint32_t, const uint8_t*, uint32_t, ActiveUpdateFunction&,
                                    STxAdditionalData*) override {
        return setio::kNotOffered;
    }
    uint32_t DisableDataActiveUpdate(uint32_t) override { return setio::kNotOffered; }
    bool GetIsEnableDataActiveUpdate(uint32_t) override { return false; }

  private:
    CDeviceChainIO* m_pUSBChainIO;
};
