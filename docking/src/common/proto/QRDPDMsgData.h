#pragma once

#include <string>

#include "QRDPDMessage.pb.h"

namespace QRDPDMessage {

// One message between a plug-in and the daemon: a request (data = the encoded request message,
// rewritten with its output part after a synchronous request) or a push (data empty).
struct __QRDPDMsgData {
    QRDPDMsgProtobuf::QRDPDMsg msgType = QRDPDMsgProtobuf::QRDPD_MSG_UNKNOWN;
    std::string data;
};

}  // namespace QRDPDMessage
