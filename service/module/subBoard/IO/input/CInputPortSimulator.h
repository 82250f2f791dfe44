#pragma once

#include <array>
#include <memory>

#include "module/subBoard/base/CAbstractPortSimulator.h"

class CBaseInputSerdes;
class CVideoSource;
class CInputBoardSimulator;

// Input port model: the part the board bases and the serdes routing need.
class CInputPortSimulator : public CAbstractPortSimulator {
  public:
    CInputPortSimulator(EVideoPortType type, SAllChipIdx chip, SFpgaChipPort chipPort,
                        CSubBoardSimulator* board);
    ~CInputPortSimulator() override;

    std::string name() override { return "CInputPortSimulator"; }
    bool paramToJson(nlohmann::json& value) override { return false; }

    CBaseInputSerdes* getInSerdesHandle() const { return m_inSerdes.get(); }
    void setInSerdesHandle(std::unique_ptr<CBaseInputSerdes> serdes);
    CInputBoardSimulator* getInputBoardSimulator() const;
    bool getPortValid() const { return m_portValid; }
    void setPortValid(bool valid) { m_portValid = valid; }
    // HDCP of the port: byte 0 supported, byte 1 the enable setting, byte 2 the incoming signal
    // is protected.
    std::array<uint8_t, 3> getHdcpInfo() const { return m_hdcp; }
    void setHdcpInfo(const std::array<uint8_t, 3>& info) { m_hdcp = info; }
    // The host's switch for the port's picture.
    bool getProtEnable() const { return m_enable; }
    void setProtEnable(bool enable) { m_enable = enable; }
    // The port's video (none on a port that carries no picture).
    CVideoSource* getVideoSource() const { return m_videoSource.get(); }
    void setVideoSource(std::shared_ptr<CVideoSource> source) { m_videoSource = std::move(source); }

  private:
    std::unique_ptr<CBaseInputSerdes> m_inSerdes;
    bool m_portValid = true;
    bool m_enable = true;
    std::array<uint8_t, 3> m_hdcp{};
    std::shared_ptr<CVideoSource> m_videoSource;
};
