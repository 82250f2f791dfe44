#include "module/base/detectAnswer/detectAnswer.h"

#include <cstring>

#include "module/base/detectAnswer/CActiveUploadDataThread.h"
#include "platform/ByteOrder.h"

constexpr uint8_t IDataToHost::kMagic[4];

uint8_t* CAbsDetect::safeGetCastData(const uint32_t& offset, const uint32_t& size) const {
    if (m_answerData == nullptr || m_answerCapacity < offset || size > m_answerCapacity) {
        ASSERT_PRINTF("T");
        return nullptr;
    }
    if (m_answerCapacity - offset < size) {
        ASSERT_PRINTF("T");
        return nullptr;
    }
    return m_answerData + offset;
}

std::shared_ptr<SFrameWrapper> CAbsDetect::fillData() {
    uint32_t n = doDetect();
    if (n == 0 || m_answerData == nullptr) {
        return nullptr;
    }
    auto frame = std::make_shared<SFrameWrapper>();
    frame->assign(m_answerData, std::min(n, m_answerCapacity));
    return frame;
}

IDataToHost::IDataToHost(const IDataToHost& other)
    : CAbsDetect(other.getClassName()),
      std::enable_shared_from_this<IDataToHost>(),
      m_updateIdx(other.m_updateIdx),
      m_cmdId(other.m_cmdId),
      m_interface(other.m_interface),
      m_subPushes(other.m_subPushes) {
    m_frame = other.m_frame;
    m_answerData = other.m_answerData;
    m_answerCapacity = other.m_answerCapacity;
    m_detectData = other.m_detectData;
    m_detectCode = other.m_detectCode;
    m_queryHandler = other.m_queryHandler;
}

void IDataToHost::writeBlockHeader(uint8_t* block, uint16_t detectCode, uint16_t length) {
    std::memcpy(block, kMagic, sizeof(kMagic));
    bytes::putLE16(block + 4, detectCode);
    bytes::putLE16(block + 6, length);
}

void IDataToHost::unpaking(uint32_t length, std::vector<uint16_t>& sizes) {
    if (length == 0) {
        sizes.push_back(0);
        return;
    }
    for (uint32_t i = 0; i < length / kPushPacketPayload; ++i) {
        sizes.push_back(static_cast<uint16_t>(kPushPacketPayload));
    }
    if (length % kPushPacketPayload != 0) {
        sizes.push_back(static_cast<uint16_t>(length % kPushPacketPayload));
    }
}

std::list<std::shared_ptr<SFrameWrapper>> IDataToHost::fillFrame(bool endFlag) {
    std::list<std::shared_ptr<SFrameWrapper>> out;
    if (!m_subPushes.empty()) {
        for (IDataToHost* sub : m_subPushes) {
            out.splice(out.end(), sub->fillFrame(endFlag));
        }
        return out;
    }
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kPushBufferSize]());
    std::memcpy(buffer.get(), kMagic, sizeof(kMagic));
    setAnswerData(buffer.get(), kPushBufferSize);
    uint32_t len = std::min<uint32_t>(doDetect(), kPushBufferSize);
    bytes::putLE16(buffer.get() + 6, static_cast<uint16_t>(len));
    if (len == 0 && !endFlag) {
        setAnswerData(nullptr, 0);
        return out;
    }
    std::vector<uint16_t> sizes;
    unpaking(len, sizes);
    const uint16_t count = static_cast<uint16_t>(sizes.size());
    const uint32_t total = len + static_cast<uint32_t>(kPushHeaderSize) * count;
    uint32_t offset = 0;
    for (uint16_t i = 0; i < count; ++i) {
        auto frame = std::make_shared<SFrameWrapper>();
        uint8_t* p = frame->allocate(kPushHeaderSize + sizes[i]);
        bytes::putLE16(p, kPushCommand);
        p[2] = kPushSubCommand;
        bytes::putLE16(p + 3, static_cast<uint16_t>(kPushHeaderSize + sizes[i]));
        p[8] = static_cast<uint8_t>(m_interface.source & 0xFFu);
        bytes::putLE16(p + 10, m_updateIdx);
        p[12] = (endFlag && i == count - 1) ? 1 : 0;
        bytes::putLE16(p + 13, m_cmdId);
        bytes::putLE32(p + 16, total);
        bytes::putLE16(p + 20, count);
        bytes::putLE16(p + 22, i);
        std::memcpy(p + kPushHeaderSize, buffer.get() + offset, sizes[i]);
        offset += sizes[i];
        out.push_back(std::move(frame));
    }
    setAnswerData(nullptr, 0);
    return out;
}

void IDataToHost::setCmdIDAndInterface(const uint16_t& cmdId, const tagSInterface& iface) {
    m_cmdId = cmdId;
    m_interface = iface;
    for (IDataToHost* sub : m_subPushes) {
        sub->setCmdIDAndInterface(cmdId, iface);
    }
}

void IDataToHost::setUpdateIdx(uint16_t idx) {
    m_updateIdx = idx;
    for (IDataToHost* sub : m_subPushes) {
        sub->setUpdateIdx(idx);
    }
}

bool IDataToHost::existSubPushObj(IDataToHost* obj) {
    for (IDataToHost* sub : m_subPushes) {
        if (sub == obj || sub->existSubPushObj(obj)) {
            return true;
        }
    }
    return false;
}

bool IDataToHost::addPushObj(IDataToHost* obj) {
    if (obj == nullptr || obj == this || existSubPushObj(obj)) {
        return false;
    }
    std::unique_lock<std::shared_mutex> lock(m_subLock);
    m_subPushes.push_back(obj);
    return true;
}

void IDataToHost::pushSharedPtrToHost(const std::vector<std::shared_ptr<IDataToHost>>& pushes,
                                      EUploadMethod method) {
    if (pushes.empty()) {
        return;
    }
    CActiveUploadDataThread* thread = CActiveUploadDataThread::current();
    if (thread != nullptr) {
        thread->addSharedPtrPushObjAndActive(pushes, method);
    }
}

void IDataToHost::pushDataToHost(const std::vector<IDataToHost*>& pushes, EUploadMethod method) {
    spdlog::info("{}::{}", typeid(*this).name(), "pushDataToHost");
    std::vector<std::shared_ptr<IDataToHost>> copies;
    copies.push_back(std::make_shared<IDataToHost>(*this));
    for (IDataToHost* p : pushes) {
        if (p != nullptr) {
            copies.push_back(std::make_shared<IDataToHost>(*p));
        }
    }
    CActiveUploadDataThread* thread = CActiveUploadDataThread::current();
    if (thread != nullptr) {
        thread->addSharedPtrPushObjAndActive(copies, method);
    }
}
