#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

#include "transport/AutoDeleteBuffer.h"

// One piece of an answer: a 16-bit length and a fixed 64 KiB body.
struct SReceiveData {
    static constexpr uint32_t kCapacity = 65536;
    SReceiveData() { Reset(); }
    void Reset();
    uint16_t len = 0;
    uint8_t data[kCapacity];
};

// A byte an answer must hold: {position, expected value}.
struct SCheckData {
    SCheckData(uint8_t position = 0, uint8_t value = 0) : pos(position), value(value) {}
    uint8_t pos;
    uint8_t value;
};

enum EnUnpackType : uint32_t {
    UNPACK_NONE = 0,
    UNPACK_DROP_4 = 1,  // Z, S, player-box and network-card packers
    UNPACK_V_ANSWER = 2,
    UNPACK_V_RELAY = 3,
};

using EnOperator = uint32_t;

// One request with its expected answer, travelling from the packer to the link and back. One mutex
// guards every field, so a link thread may store answers while the caller waits.
class CSendCmdReceiveData {
  public:
    static constexpr uint32_t kNoResult = 0x80000008;
    static constexpr uint32_t kDefaultTimeOutMs = 500;
    static constexpr EnOperator kDefaultOperation = 0x8000;
    static constexpr uint32_t kDefaultAnsFrameLen = 1024;
    static constexpr int kDefaultFrameIntervalUs = 6000;

    CSendCmdReceiveData();
    ~CSendCmdReceiveData();
    CSendCmdReceiveData(const CSendCmdReceiveData&) = delete;
    CSendCmdReceiveData& operator=(const CSendCmdReceiveData&) = delete;

    void SetToDefault();

    void SetSendData(const uint8_t* bytes, uint32_t length);
    const uint8_t* GetSendData();
    uint32_t GetSendDataLen();
    void AddPacketizedSendData(const uint8_t* bytes, uint32_t length);
    bool IsSendDataPacketized();
    int GetSendDataPacketizedCount();
    void GetPacketizedSendDataData(int index, uint8_t* destination, uint32_t& length);

    void SetHasRetData(bool wanted);
    bool HasRetData();
    void SetUnpackType(EnUnpackType type);
    EnUnpackType GetUnpackType();
    void AddCheckData(const SCheckData& check);
    void GetCheckDatas(std::vector<SCheckData*>& out);
    void AddNeedFrameCountLength(int count, int length);
    bool GetFrameCountLength(int& count, int& length);
    void SetHasAnsFrame(bool expected, uint32_t length = kDefaultAnsFrameLen);
    bool GetHasAnsFrame();
    uint32_t GetAnsFrameLen();
    void SetOpType(EnOperator op);
    EnOperator GetOpType();
    void SetPrcClass(uint32_t cls);
    uint32_t GetPrcClass();
    void SetPrcSubClass(uint32_t sub);
    uint32_t GetPrcSubClass();
    void SetPrcType(uint8_t type);
    uint8_t GetPrcType();
    void SetTimeOut(uint32_t ms);
    uint32_t GetTimeOut();
    void SetIsSupportFrameIntervalTime(bool supported);
    bool IsSupportFrameIntervalTime();
    void SetFrameIntervalTime(int us);
    int GetFrameIntervalTime();

    void AddReceiveData(const SReceiveData* frame);
    // Adds n bytes as one answer piece (the links' "add n bytes from p").
    void AddReceiveBytes(const uint8_t* bytes, uint32_t n);
    int GetReceiveFrameCount();
    uint32_t GetReceiveDataLen(int index);
    const uint8_t* GetReceiveData(int index);
    uint32_t GetAllReceiveDataLen();
    uint32_t GetAllReceiveData(uint8_t* buffer, int bufferLength);
    void GetAllReceiveData(std::list<SReceiveData*>& out);
    void DeleteReceiveData(int index);
    void ClearReceiveData();
    void RemoveFront4Byte() { removeFront(4); }
    void RemoveFront8Byte() { removeFront(8); }
    void RemoveFront9Byte() { removeFront(9); }
    void SetRetHRESULT(uint32_t code);
    uint32_t GetRetHRESULT();

  private:
    void resetLocked();
    void removeFront(uint32_t n);

    uint8_t* m_send = nullptr;
    uint32_t m_sendLength = 0;
    std::vector<SAutoDeleteBuffer> m_packets;
    std::vector<SReceiveData*> m_received;
    std::vector<SCheckData*> m_checks;
    std::recursive_mutex m_mutex;
    bool m_hasRetData = false;
    EnUnpackType m_unpackType = UNPACK_NONE;
    uint32_t m_result = kNoResult;
    bool m_frameCountsSet = false;
    int m_needFrameCount = 0;
    int m_needFrameLength = 0;
    uint32_t m_timeOut = kDefaultTimeOutMs;
    EnOperator m_op = kDefaultOperation;
    uint32_t m_prcClass = 1;
    uint32_t m_prcSubClass = 0;
    uint8_t m_prcType = 0;
    bool m_hasAnsFrame = false;
    uint32_t m_ansFrameLen = kDefaultAnsFrameLen;
    bool m_frameIntervalSupported = false;
    int m_frameInterval = kDefaultFrameIntervalUs;
};
