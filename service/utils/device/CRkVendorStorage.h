#pragma once

// Item ids of the system-on-chip's vendor storage (16 bits on the wire).
enum EVendorType : unsigned short {
    // Byte 0: power-on mode, byte 1: power boot flag; shared with the maintenance daemon.
    VENDOR_POWER_ON_SETTING = 15,
};

// Small numbered items of the vendor storage. Every write stores a 32-byte item (the caller's
// bytes followed by zeros); a caller that changes one byte reads the item first.
class CRkVendorStorage {
  public:
    // Zero-fills the destination, then copies min(item length, size) bytes. 0 on success; -1 when
    // the device cannot be opened or the driver refused the read (the destination stays zero).
    static int readVendorStorage(EVendorType item, unsigned char* destination, unsigned short size);
    // Stores the first min(length, 32) bytes. 0 on success; -1 when the device cannot be opened
    // or the driver refused the write.
    static int writeVendorStorage(EVendorType item, unsigned char* source, unsigned short length);
};
