#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "module/toFpgaFrame/FpgaFrameList.h"

class COutputGroup;

// Frames of the preview board's own protocol that reset its echo of the output groups. The frame
// bodies come with the preview board's scene model; the sends are kept so their order shows.
class CA2FPreviewFrame {
  public:
    struct SEchoSample {
        size_t groups = 0;
        bool enable = false;
    };
    static void setEchoSample(const std::vector<std::shared_ptr<COutputGroup>>& groups, bool enable);
    static std::vector<SEchoSample> getEchoSamples();

    // The echo parameters, preview and echo samples and the echo mode of the parameter push.
    static SFrameWrapperList setEchoParam_ex();
    static void setEchoParam();
    static SFrameWrapperList setPreviewEchoMode();
    static void setPreviewSample();
    static void setEchoSample();
    static void fillEchoSample_noBatchEnd(const std::vector<std::shared_ptr<COutputGroup>>& groups);
};

// The preview board sends of the parameter push, by name, in the order they were asked for.
std::vector<std::string> previewFrameSends();

class CAtpFrame {
  public:
    static void sendEchoLayout(bool enable);
    static std::vector<bool> getEchoLayouts();

    static void sendPreviewLayout();
    static void sendDisplayMode(uint8_t port);
    static void setPortDisplayMultiPageNum();
    static void setPortDisplayMultiPageCarousel();
    static void setPortAllLayers();
    static void setPortDisplayLogo();
    static void setPortDisplayExclusiveLayer();
    static void sendEchoName();
    static void sendSubPreviewLayout(uint16_t slot, uint8_t boardType);
};
