#pragma once

#include <cstdint>
#include <string>

// Records of the event schema, with the accessor style of the message classes that will carry
// them, so publishers need no change when the events get their wire form.
namespace OrreryEventMsgProtobuf {

// The output group an event is about.
class OutputGroupBasic {
  public:
    uint32_t screengroupid() const { return m_screenGroupID; }
    void set_screengroupid(uint32_t v) { m_screenGroupID = v; }
    const std::string& screengroupname() const { return m_screenGroupName; }
    void set_screengroupname(const std::string& v) { m_screenGroupName = v; }
    const std::string& screengrouptype() const { return m_screenGroupType; }
    void set_screengrouptype(const std::string& v) { m_screenGroupType = v; }
    uint32_t width() const { return m_width; }
    void set_width(uint32_t v) { m_width = v; }
    uint32_t height() const { return m_height; }
    void set_height(uint32_t v) { m_height = v; }

  private:
    uint32_t m_screenGroupID = 0;
    std::string m_screenGroupName;
    std::string m_screenGroupType;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

// The vsync an output group runs on.
class OutputGroupVsync {
  public:
    int32_t statuscode() const { return m_statusCode; }
    void set_statuscode(int32_t v) { m_statusCode = v; }
    int32_t realfpgeframeinterval() const { return m_realFpgeFrameInterval; }
    void set_realfpgeframeinterval(int32_t v) { m_realFpgeFrameInterval = v; }
    uint32_t type() const { return m_type; }
    void set_type(uint32_t v) { m_type = v; }
    const std::string& input_source() const { return m_inputSource; }
    void set_input_source(const std::string& v) { m_inputSource = v; }
    int32_t details() const { return m_details; }
    void set_details(int32_t v) { m_details = v; }

  private:
    int32_t m_statusCode = 0;
    int32_t m_realFpgeFrameInterval = 0;
    uint32_t m_type = 0;
    std::string m_inputSource;
    int32_t m_details = 0;
};

}  // namespace OrreryEventMsgProtobuf

using OrreryEventMsgProtobuf::OutputGroupBasic;
using OrreryEventMsgProtobuf::OutputGroupVsync;
