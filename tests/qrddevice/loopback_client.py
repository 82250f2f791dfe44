"""The loopback road through ctypes: the callback takes the 3,296-byte message by value."""
import ctypes
import sys
import threading


class BoardUpdate(ctypes.Structure):
    _fields_ = [("count", ctypes.c_int32), ("slotNums", ctypes.c_uint32 * 64), ("updateFlags", ctypes.c_uint32 * 64)]


class UpdateMessage(ctypes.Structure):
    _fields_ = [
        ("deviceId", ctypes.c_uint32),
        ("dataSourceObject", ctypes.c_uint32),
        ("instructionId", ctypes.c_uint16),
        ("deviceChangeFlags", ctypes.c_uint32),
        ("deviceChangeFlagsEx", ctypes.c_uint32),
        ("progressChangeFlags", ctypes.c_uint32),
        ("importChangeFlags", ctypes.c_uint32),
        ("customProjectChangeFlags", ctypes.c_uint32),
        ("boardChangeFlags", ctypes.c_uint32),
        ("boards", BoardUpdate * 6),
        ("screenGroupCountChanged", ctypes.c_uint8),
        ("screenGroupChangeFlags", ctypes.c_uint32 * 20),
        ("sceneChangeFlags", ctypes.c_uint32 * 20),
    ]


class PlugInBoot(ctypes.Structure):
    _fields_ = [("headerValue", ctypes.c_uint16), ("on", ctypes.c_bool)]


def main():
    assert ctypes.sizeof(UpdateMessage) == 3296, ctypes.sizeof(UpdateMessage)
    lib = ctypes.CDLL(sys.argv[1])
    lib.QRDSetIsUseLoopbackIP.argtypes = [ctypes.c_bool]
    lib.QRDSetIsUseLoopbackIP.restype = ctypes.c_uint
    lib.QRDSearchAllDevice.restype = ctypes.c_uint
    lib.QRDGetDeviceType.argtypes = [ctypes.POINTER(ctypes.c_uint)]
    lib.QRDGetDeviceType.restype = ctypes.c_uint
    lib.QRDProcessorVEnableDataActiveUpdate.argtypes = [ctypes.c_uint, ctypes.c_bool]
    lib.QRDProcessorVEnableDataActiveUpdate.restype = ctypes.c_uint
    lib.QRDProcessorVSetPlugInBoot.argtypes = [ctypes.c_uint, PlugInBoot]
    lib.QRDProcessorVSetPlugInBoot.restype = ctypes.c_uint
    Callback = ctypes.CFUNCTYPE(None, UpdateMessage)
    lib.QRDRegisterDataActiveUpdateCallback.argtypes = [Callback]

    seen = []
    arrived = threading.Event()
    main_thread = threading.get_ident()

    def on_update(message):
        seen.append((message.deviceId, threading.get_ident() != main_thread))
        arrived.set()

    keep = Callback(on_update)
    print("loopback=%u" % lib.QRDSetIsUseLoopbackIP(True))
    print("search=0x%08X" % lib.QRDSearchAllDevice())
    print("count=%d" % lib.QRDGetDeviceCounts())
    prc_type = ctypes.c_uint(0)
    lib.QRDGetDeviceType(ctypes.byref(prc_type))
    print("type=0x%08X" % prc_type.value)
    print("register=%u" % lib.QRDRegisterDataActiveUpdateCallback(keep))
    print("enable1=0x%08X" % lib.QRDProcessorVEnableDataActiveUpdate(0, True))
    print("plugInBoot=0x%08X" % lib.QRDProcessorVSetPlugInBoot(0, PlugInBoot(0, True)))
    sys.stdout.flush()
    arrived.wait(120)
    print("callbacks=%d" % (1 if seen else 0))
    if seen:
        print("callbackDevice=%u" % seen[0][0])
        print("otherThread=%d" % (1 if seen[0][1] else 0))
    print("disconnect=0x%08X" % lib.QRDDisconnectAllDevice())
    sys.stdout.flush()


if __name__ == "__main__":
    main()
