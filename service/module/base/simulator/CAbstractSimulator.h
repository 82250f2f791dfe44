#pragma once

#include <memory>
#include <string>

struct SFrameWrapper;

// Root of the device model and of every board and port model.
class CAbstractSimulator {
  public:
    virtual ~CAbstractSimulator() = default;
    virtual std::string name() = 0;
    virtual void parse(std::shared_ptr<SFrameWrapper> frame) = 0;
};
