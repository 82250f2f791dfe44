#pragma once

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <mutex>

#include "core/parser/CAbstractParser.h"

// Puts the packets of a multi-packet host command back together, per source connection.
class CHtaBuilder {
  public:
    static constexpr size_t kMaxReassembledSize = 65000;
    // A collection that has not grown for this long is given up (its sender went silent).
    static constexpr std::chrono::seconds kCollectionTimeout{10};
    // More collections than this at once means senders that never finish; the oldest goes.
    static constexpr size_t kMaxCollections = 256;

    static CHtaBuilder* getInstance();
    static void releaseInstance();

    // True when the packet completed its command; the same wrapper then holds the whole frame.
    bool setCompleteFrame(std::shared_ptr<SFrameWrapper>& packet);

    // The connection has gone: its unfinished collection is dropped.
    void dropInterface(const tagSInterface& iface);
    void dropConnection(const void* bev);
    size_t pendingCollections();

    static bool interfaceInfoComparator(const tagSInterface& a, const tagSInterface& b) { return a < b; }

  private:
    struct SParams {
        tagSInterface iface{};
        uint32_t fullHeaderLength = 0;
        uint32_t headerLength = 0;
        uint32_t splitHeaderLength = 0;
        uint32_t totalSize = 0;
        uint16_t packetCount = 0;
        uint16_t packetIndex = 0;
        bool usable = false;
    };
    struct SCollection {
        std::list<std::shared_ptr<SFrameWrapper>> packets;
        // What the first packet announced; every later packet must announce the same, since the
        // reassembled size and each packet's payload offset are derived from it.
        uint32_t headerLength = 0;
        uint32_t splitHeaderLength = 0;
        uint32_t totalSize = 0;
        uint16_t packetCount = 0;
        uint64_t runningSize = 0;
        std::chrono::steady_clock::time_point lastPacket{};
    };

    bool updateParams(const std::shared_ptr<SFrameWrapper>& packet);
    bool addIncompleteSfw(const std::shared_ptr<SFrameWrapper>& packet);
    bool reassemblePackets(std::shared_ptr<SFrameWrapper>& packet);
    void dropExpired(std::chrono::steady_clock::time_point now);

    static CHtaBuilder* m_pInstance;

    std::mutex m_mutex;
    std::map<tagSInterface, SCollection> m_pending;
    SParams m_params;
};

// Parser of every host channel: reassembly, one cached handler per command, answers passed on.
class CHtaParser : public CAbstractParser {
  public:
    static constexpr int64_t kSlowCommandMs = 100;

    static CHtaParser* getInstance();
    static void releaseInstance();

    ~CHtaParser() override;
    void setInputFrame(std::shared_ptr<SFrameWrapper> frame) override;

  private:
    static CHtaParser* m_pInstance;
};
