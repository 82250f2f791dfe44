#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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
};

class CAtpFrame {
  public:
    static void sendEchoLayout(bool enable);
    static std::vector<bool> getEchoLayouts();
};
