#pragma once

// Marks what programs linking libQRDDevice.so may call; everything else stays inside the library
// (it is built with hidden visibility).
#define QRD_API __attribute__((visibility("default")))
