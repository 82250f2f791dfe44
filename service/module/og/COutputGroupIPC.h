#pragma once

#include <cstdint>
#include <map>
#include <mutex>

// Key of one IP-camera layer layout of a group.
struct tagSOGIPCLayerLayoutHeader {
    uint16_t value = 0;

    tagSOGIPCLayerLayoutHeader() = default;
    explicit tagSOGIPCLayerLayoutHeader(uint16_t v) : value(v) {}
    bool operator<(const tagSOGIPCLayerLayoutHeader& o) const { return value < o.value; }
    bool operator==(const tagSOGIPCLayerLayoutHeader& o) const { return value == o.value; }
};

// A rectangle on a group's canvas or in a source picture.
struct tagSOGRect {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The group's IP-camera layer layouts: where each camera layer lies in the stitched picture.
class COutputGroupIPC {
  public:
    // True when the layout exists; then its rectangle is copied into rect.
    bool GetOGIPCLayerLayoutInfo(const tagSOGIPCLayerLayoutHeader& header, tagSOGRect& rect) const;
    void setOGIPCLayerLayoutInfo(const tagSOGIPCLayerLayoutHeader& header, const tagSOGRect& rect);

  private:
    mutable std::mutex m_mutex;
    std::map<tagSOGIPCLayerLayoutHeader, tagSOGRect> m_layouts;
};
