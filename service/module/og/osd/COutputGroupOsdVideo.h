#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "module/og/COutputGroupIPC.h"

class COutputGroup;

// Kinds of deferred OSD-video steps, run in this order when a transaction ends.
enum EOsdVideoCallBackType : uint8_t {
    EOsdVideoCallBackType_SendFpga = 1,
};

// Collects the OSD-video steps of one change of a group; at most one step per kind (a later one
// replaces the earlier). The steps run when the transaction ends (goes out of scope), so each
// happens once, after every setting of the transaction was made.
struct SOsdVideoTransactionFunc {
    std::map<EOsdVideoCallBackType, std::function<void()>> callBackFuncs;
    uint16_t cmdID = 0;

    SOsdVideoTransactionFunc() = default;
    SOsdVideoTransactionFunc(const SOsdVideoTransactionFunc&) = delete;
    SOsdVideoTransactionFunc& operator=(const SOsdVideoTransactionFunc&) = delete;
    ~SOsdVideoTransactionFunc();
};

// One video-as-overlay window of a group.
struct tagSOsdVideoInfo {
    uint8_t id = 0;
    bool enable = false;
    tagSOGRect rect;
    // The input board whose picture the window shows.
    uint16_t slot = 0;
    uint8_t boardType = 0;
};

// The group's video-as-overlay windows.
class COutputGroupOsdVideo {
  public:
    explicit COutputGroupOsdVideo(COutputGroup* group) : m_group(group) {}

    std::vector<tagSOsdVideoInfo> getEnableOsdVideoInfos() const;
    void setOsdVideoInfos(std::vector<tagSOsdVideoInfo> infos);
    // Adds the step that sends the group's windows to the FPGA.
    void addSendFpgaFunc(SOsdVideoTransactionFunc& func);
    // Times the windows went to the FPGA.
    uint32_t getSendCount() const;

  private:
    void countSend();

    COutputGroup* m_group;
    mutable std::mutex m_mutex;
    std::vector<tagSOsdVideoInfo> m_infos;
    uint32_t m_sends = 0;
};
