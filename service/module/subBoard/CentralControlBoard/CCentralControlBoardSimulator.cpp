#include "module/subBoard/CentralControlBoard/CCentralControlBoardSimulator.h"

#include "module/subBoard/CSubBoardFactory.h"

CCentralControlBoardSimulator::CCentralControlBoardSimulator(uint16_t slot, ESubBoardID type,
                                                             EBoardSET family, uint8_t valid,
                                                             CDeviceSimulator* owner)
    : CSubBoardSimulator(slot, type, family, valid, owner) {}

uint8_t CCentralControlBoardSimulator::getIRLearnStatus() const {
    std::lock_guard<std::mutex> lock(m_irStateMutex);
    return m_irLearnStatus;
}

uint8_t CCentralControlBoardSimulator::getIRLearnResult() const {
    std::lock_guard<std::mutex> lock(m_irStateMutex);
    return m_irLearnResult;
}

int64_t CCentralControlBoardSimulator::getIRLearnStartTime() const {
    std::lock_guard<std::mutex> lock(m_irStateMutex);
    return m_irLearnStartTime;
}

bool CCentralControlBoardSimulator::setIRLearnStatus(uint8_t status) {
    std::lock_guard<std::mutex> lock(m_irStateMutex);
    if (m_irLearnStatus == status) {
        return false;
    }
    m_irLearnStatus = status;
    return true;
}

bool CCentralControlBoardSimulator::setIRLearnResult(uint8_t result) {
    std::lock_guard<std::mutex> lock(m_irStateMutex);
    if (m_irLearnResult == result) {
        return false;
    }
    m_irLearnResult = result;
    return true;
}

void CCentralControlBoardSimulator::setIRLearnStartTime(int64_t seconds) {
    std::lock_guard<std::mutex> lock(m_irStateMutex);
    m_irLearnStartTime = seconds;
}

tagSIRCommandInfo CCentralControlBoardSimulator::getTmpIRCommandInfo() const {
    std::lock_guard<std::mutex> lock(m_irCodeMutex);
    return m_tmpIrCode;
}

bool CCentralControlBoardSimulator::setTmpIRCommandInfo(const tagSIRCommandInfo& code) {
    std::lock_guard<std::mutex> lock(m_irCodeMutex);
    if (getIRLearnStatus() == IrLearnStatus_Learning || m_tmpIrCode == code) {
        return false;
    }
    m_tmpIrCode = code;
    return true;
}

// Registered from this object file rather than the thread manager's: the runtime is a plain static
// library, where the linker would drop a registrar nobody references.
static CSubBoardFactory::Register<CCentralControlBoardSimulator> registerCentralControlBoard(
    ESubBoardID_CentralControl, EBoardSET_CentralControl);
