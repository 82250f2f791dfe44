#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/frame/CBaseFrame.h"

// What every parser shares: one cached handler per class name and the standard sequence for one
// frame (hand over, ready?, complete?, process, pass each result on).
class CAbstractParser {
  public:
    CAbstractParser() = default;
    virtual ~CAbstractParser() = default;

    virtual void setInputFrame(std::shared_ptr<SFrameWrapper> frame);
    virtual std::shared_ptr<CBaseFrame> preAnalyseInputFrame(const std::shared_ptr<SFrameWrapper>& frame);
    std::shared_ptr<CBaseFrame> getBaseFrame(const std::shared_ptr<SFrameWrapper>& frame);

  protected:
    std::map<std::string, std::shared_ptr<CBaseFrame>> m_handlers;
    std::string m_name = "CAbstractParser";
};

// Parser of the frames of I2C bus 7.
class CArmToRKParser : public CAbstractParser {
  public:
    static CArmToRKParser* getInstance();
    void setInputFrame(std::shared_ptr<SFrameWrapper> frame) override {
        CAbstractParser::setInputFrame(std::move(frame));
    }
};
