#include "transport/SendCmdReceiveData.h"

#include <algorithm>
#include <cstring>
#include <memory>

void SReceiveData::Reset() {
    len = 0;
    std::memset(data, 0, sizeof(data));
}

CSendCmdReceiveData::CSendCmdReceiveData() {
    SetToDefault();
}

CSendCmdReceiveData::~CSendCmdReceiveData() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    resetLocked();
}

void CSendCmdReceiveData::resetLocked() {
    delete[] m_send;
    m_send = nullptr;
    m_sendLength = 0;
    for (auto* r : m_received) {
        delete r;
    }
    m_received.clear();
    for (auto* c : m_checks) {
        delete c;
    }
    m_checks.clear();
}

void CSendCmdReceiveData::SetToDefault() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    resetLocked();
    m_hasRetData = false;
    m_unpackType = UNPACK_NONE;
    m_result = kNoResult;
    m_frameCountsSet = false;
    m_needFrameCount = 0;
    m_needFrameLength = 0;
    m_timeOut = kDefaultTimeOutMs;
    m_op = kDefaultOperation;
    m_prcClass = 1;
    m_hasAnsFrame = false;
    m_ansFrameLen = kDefaultAnsFrameLen;
    m_frameIntervalSupported = false;
    m_frameInterval = kDefaultFrameIntervalUs;
}

void CSendCmdReceiveData::SetSendData(const uint8_t* bytes, uint32_t length) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    delete[] m_send;
    m_send = nullptr;
    m_sendLength = 0;
    if (bytes != nullptr && length > 0) {
        m_send = new uint8_t[length];
        std::memcpy(m_send, bytes, length);
        m_sendLength = length;
    }
}

const uint8_t* CSendCmdReceiveData::GetSendData() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_send;
}

uint32_t CSendCmdReceiveData::GetSendDataLen() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_packets.empty()) {
        uint32_t sum = 0;
        for (const auto& p : m_packets) {
            sum += p.length;
        }
        return sum;
    }
    return m_sendLength;
}

void CSendCmdReceiveData::AddPacketizedSendData(const uint8_t* bytes, uint32_t length) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_packets.emplace_back(bytes, length, length);
}

bool CSendCmdReceiveData::IsSendDataPacketized() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return !m_packets.empty();
}

int CSendCmdReceiveData::GetSendDataPacketizedCount() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return static_cast<int>(m_packets.size());
}

void CSendCmdReceiveData::GetPacketizedSendDataData(int index, uint8_t* destination, uint32_t& length) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_packets.size()) || destination == nullptr) {
        return;
    }
    const auto& p = m_packets[static_cast<size_t>(index)];
    const uint32_t n = std::min(p.length, length);
    if (n > 0) {
        std::memcpy(destination, p.data, n);
    }
    length = n;
}

void CSendCmdReceiveData::SetHasRetData(bool wanted) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_hasRetData = wanted;
}
bool CSendCmdReceiveData::HasRetData() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_hasRetData;
}
void CSendCmdReceiveData::SetUnpackType(EnUnpackType type) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_unpackType = type;
}
EnUnpackType CSendCmdReceiveData::GetUnpackType() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_unpackType;
}
void CSendCmdReceiveData::AddCheckData(const SCheckData& check) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_checks.push_back(new SCheckData(check));
}
void CSendCmdReceiveData::GetCheckDatas(std::vector<SCheckData*>& out) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    out = m_checks;
}
void CSendCmdReceiveData::AddNeedFrameCountLength(int count, int length) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_frameCountsSet = true;
    m_needFrameCount = count;
    m_needFrameLength = length;
}
bool CSendCmdReceiveData::GetFrameCountLength(int& count, int& length) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_frameCountsSet) {
        count = m_needFrameCount;
        length = m_needFrameLength;
    }
    return m_frameCountsSet;
}
void CSendCmdReceiveData::SetHasAnsFrame(bool expected, uint32_t length) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_hasAnsFrame = expected;
    m_ansFrameLen = length;
}
bool CSendCmdReceiveData::GetHasAnsFrame() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_hasAnsFrame;
}
uint32_t CSendCmdReceiveData::GetAnsFrameLen() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_ansFrameLen;
}
void CSendCmdReceiveData::SetOpType(EnOperator op) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_op = op;
}
EnOperator CSendCmdReceiveData::GetOpType() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_op;
}
void CSendCmdReceiveData::SetPrcClass(uint32_t cls) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_prcClass = cls;
}
uint32_t CSendCmdReceiveData::GetPrcClass() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_prcClass;
}
void CSendCmdReceiveData::SetPrcSubClass(uint32_t sub) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_prcSubClass = sub;
}
uint32_t CSendCmdReceiveData::GetPrcSubClass() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_prcSubClass;
}
void CSendCmdReceiveData::SetPrcType(uint8_t type) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_prcType = type;
}
uint8_t CSendCmdReceiveData::GetPrcType() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_prcType;
}
void CSendCmdReceiveData::SetTimeOut(uint32_t ms) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_timeOut = ms;
}
uint32_t CSendCmdReceiveData::GetTimeOut() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_timeOut;
}
void CSendCmdReceiveData::SetIsSupportFrameIntervalTime(bool supported) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_frameIntervalSupported = supported;
}
bool CSendCmdReceiveData::IsSupportFrameIntervalTime() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_frameIntervalSupported;
}
void CSendCmdReceiveData::SetFrameIntervalTime(int us) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_frameInterval = us;
}
int CSendCmdReceiveData::GetFrameIntervalTime() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_frameInterval;
}

void CSendCmdReceiveData::AddReceiveData(const SReceiveData* frame) {
    if (frame == nullptr) {
        return;
    }
    auto* copy = new SReceiveData(*frame);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_received.push_back(copy);
}

void CSendCmdReceiveData::AddReceiveBytes(const uint8_t* bytes, uint32_t n) {
    auto piece = std::make_unique<SReceiveData>();
    n = std::min<uint32_t>(n, 0xFFFF);
    if (bytes != nullptr && n > 0) {
        std::memcpy(piece->data, bytes, n);
    }
    piece->len = static_cast<uint16_t>(n);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_received.push_back(piece.release());
}

int CSendCmdReceiveData::GetReceiveFrameCount() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return static_cast<int>(m_received.size());
}

uint32_t CSendCmdReceiveData::GetReceiveDataLen(int index) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_received.size())) {
        return 0;
    }
    return m_received[static_cast<size_t>(index)]->len;
}

const uint8_t* CSendCmdReceiveData::GetReceiveData(int index) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_received.size())) {
        return nullptr;
    }
    return m_received[static_cast<size_t>(index)]->data;
}

uint32_t CSendCmdReceiveData::GetAllReceiveDataLen() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    uint32_t sum = 0;
    for (const auto* r : m_received) {
        sum += r->len;
    }
    return sum;
}

uint32_t CSendCmdReceiveData::GetAllReceiveData(uint8_t* buffer, int bufferLength) {
    if (buffer == nullptr) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    uint32_t copied = 0;
    for (const auto* r : m_received) {
        uint32_t n = r->len;
        bool stop = false;
        if (bufferLength != -1) {
            const uint32_t room = static_cast<uint32_t>(std::max(bufferLength, 0)) - copied;
            if (n >= room) {
                n = room;
                stop = true;
            }
        }
        std::memcpy(buffer + copied, r->data, n);
        copied += n;
        if (stop) {
            break;
        }
    }
    return copied;
}

void CSendCmdReceiveData::GetAllReceiveData(std::list<SReceiveData*>& out) {
    for (auto* r : out) {
        delete r;
    }
    out.clear();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto* r : m_received) {
        out.push_back(new SReceiveData(*r));
    }
}

void CSendCmdReceiveData::DeleteReceiveData(int index) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_received.size())) {
        return;
    }
    delete m_received[static_cast<size_t>(index)];
    m_received.erase(m_received.begin() + index);
}

void CSendCmdReceiveData::ClearReceiveData() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto* r : m_received) {
        delete r;
    }
    m_received.clear();
}

void CSendCmdReceiveData::removeFront(uint32_t n) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_received.empty()) {
        return;
    }
    SReceiveData* first = m_received.front();
    // A frame shorter than what is to be removed holds nothing useful: it is left empty.
    if (first->len <= n) {
        first->len = 0;
        return;
    }
    std::memmove(first->data, first->data + n, first->len - n);
    first->len = static_cast<uint16_t>(first->len - n);
}

void CSendCmdReceiveData::SetRetHRESULT(uint32_t code) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_result = code;
}

uint32_t CSendCmdReceiveData::GetRetHRESULT() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_result;
}
