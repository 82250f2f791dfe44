#pragma once

#include <list>
#include <memory>

struct SFrameWrapper;

// Complete transparent messages of the IP-camera board.
class CIpBoardInfoProcessor {
  public:
    using Packets = std::list<std::shared_ptr<SFrameWrapper>>;
    static bool processIpBoardIpcInfo(const Packets& packets);
    static void processIpBoardOnvifVerifyInfo(const Packets& packets);
    static void processIpBoardSearchOnvifInfo(const Packets& packets);
};
