#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "module/og/COutputGroup3D.h"
#include "module/og/COutputGroupBasePara.h"
#include "module/og/COutputGroupLayer.h"
#include "module/og/OutputGroupVirtualPixel.h"
#include "module/og/color/COutputGroupColor.h"
#include "module/og/osd/COutputGroupOsd.h"
#include "module/og/osd/COutputGroupOsdPicture.h"
#include "module/og/osd/COutputGroupOsdVideo.h"
#include "module/og/outputPort/COutputGroupOutPort.h"
#include "module/og/presetScenes/COgPresetScenesGroup.h"
#include "module/og/realtimeParam/COutputGroupRealTimeParam.h"
#include "module/og/vsync/COutputGroupVsync.h"
#include "runtime/common/TypedIndex.h"

// One byte per output group: the automatic frequency-multiplication state the back plane measures.
struct tagUAutoFreqMultInfo {
    uint8_t value = 0;
};

// One entry of a group's frequency-multiplication information.
struct tagSFreqMultEntry {
    uint8_t value = 0;
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t third = 0;
    uint64_t wide = 0;
};

// A group's frequency-multiplication information: two head bytes and its entries.
struct tagSFreqMultInfo {
    uint8_t head[2] = {};
    std::vector<tagSFreqMultEntry> entries;
};

// The group's frequency multiplication: its information and the automatic state measured by
// the back plane.
class COutputGroupFreqMult {
  public:
    tagSFreqMultInfo getFreqMultInfo() const;
    void setFreqMultInfo(tagSFreqMultInfo info);
    // True when the automatic state changed.
    bool UpdateAutoFreqMultInfo(tagUAutoFreqMultInfo info);
    tagUAutoFreqMultInfo getAutoFreqMultInfo() const;

  private:
    mutable std::mutex m_mutex;
    tagUAutoFreqMultInfo m_auto;
    tagSFreqMultInfo m_info;
};

// The group's fade: while it works, sync changes wait.
class COutputGroupFade {
  public:
    bool getFadeWork() const { return m_work.load(); }
    void setFadeWork(bool work) { m_work = work; }

  private:
    std::atomic<bool> m_work{false};
};

// One logical screen. Only what the board models and the device data reach is here.
class COutputGroup : public std::enable_shared_from_this<COutputGroup> {
  public:
    explicit COutputGroup(SScreenGroupId idx);

    SScreenGroupId getOutputGroupIdx() const { return m_idx; }
    // The group's own folder: "og" and its identifier inside the output groups' folder of the
    // device's parameter store.
    std::string getStoreDir() const;
    COutputGroupFreqMult* getFreqMult() { return &m_freqMult; }
    COutputGroupColor* getColor() { return &m_color; }
    COutputGroupRealTimeParam* getRealTimeParam() { return &m_realTime; }
    COutputGroupBasePara* getBasePara() { return &m_basePara; }
    COutputGroupVsync* getVsync() { return &m_vsync; }
    COutputGroupFade* getFade() { return &m_fade; }
    COutputGroupLayer* getLayer() { return &m_layer; }
    COutputGroup3D* get3D() { return &m_3d; }
    COutputGroupOutPort* getOutputPort() { return &m_outputPort; }
    COutputGroupOsd* getOsd() { return &m_osd; }
    COutputGroupOsdPicture* getOsdPic() { return &m_osdPic; }
    COutputGroupOsdVideo* getOsdVideo() { return &m_osdVideo; }
    COgPresetScenesGroup* getPreset() { return &m_preset; }
    OutputGroupVirtualPixel* getVirtualPixel() { return &m_virtualPixel; }
    // The canvas for the FPGA: width in the low 32 bits, height in the high 32 bits. The 3D
    // feature replaces it by the eye canvases while 3D is on.
    uint64_t GetOGCanvasSizeToFpga() const;
    // True while a video output port of the group's boards is dark for want of HDCP.
    void setHasNotSupportHdcpBoardFlag(bool flag) { m_hasNotSupportHdcpBoard = flag; }
    bool getHasNotSupportHdcpBoardFlag() const { return m_hasNotSupportHdcpBoard.load(); }

  private:
    std::atomic<bool> m_hasNotSupportHdcpBoard{false};
    SScreenGroupId m_idx;
    COutputGroupBasePara m_basePara;
    COutputGroupFreqMult m_freqMult;
    COutputGroupColor m_color;
    COutputGroupRealTimeParam m_realTime;
    COutputGroupVsync m_vsync;
    COutputGroupFade m_fade;
    COutputGroupLayer m_layer;
    COutputGroup3D m_3d;
    COutputGroupOutPort m_outputPort;
    COutputGroupOsd m_osd;
    COutputGroupOsdPicture m_osdPic;
    COutputGroupOsdVideo m_osdVideo;
    COgPresetScenesGroup m_preset;
    OutputGroupVirtualPixel m_virtualPixel;
};

// The output groups of the device.
class COutputGroupManger {
  public:
    static constexpr uint8_t kMaxOutputGroupCnt = 20;

    uint8_t getMaxOutputGroupCnt() const { return kMaxOutputGroupCnt; }
    std::shared_ptr<COutputGroup> getOutputGroup(SScreenGroupId idx) const;
    std::vector<std::shared_ptr<COutputGroup>> getVectorOutputGroup() const;
    std::shared_ptr<COutputGroup> createOutputGroup(SScreenGroupId idx);
    void DeleteAllOutputGroup();
    // The group the host works on; none before one is chosen or once it is deleted.
    std::shared_ptr<COutputGroup> getCurrentOutputGroup() const;
    void setCurrentOutputGroup(SScreenGroupId idx);

  private:
    mutable std::mutex m_mutex;
    std::map<uint8_t, std::shared_ptr<COutputGroup>> m_groups;
    std::optional<uint8_t> m_current;
};
