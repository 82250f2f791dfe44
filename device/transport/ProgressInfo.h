#pragma once

#include <cstdint>

// Job kinds with one progress channel each (indexes 0 to 44).
enum EnThreadFuncType : int {
    THREAD_FUNC_DISCOVERY = 0,
    THREAD_FUNC_RECEIVING_CARD_DETECT = 2,
    THREAD_FUNC_CALIBRATION_READ_BACK = 14,
    THREAD_FUNC_UPGRADE = 20,
    THREAD_FUNC_GALLERY_PICTURE = 39,
    THREAD_FUNC_COUNT = 45,
};

// One progress channel.
struct SProgressInfo {
    SProgressInfo() { Init(); }
    void Init() {
        nBegin = 0;
        nEnd = 100;
        bCancel = false;
        bFinish = true;
        fValue = 0.0f;
        nOpRet = 1;
    }
    void SetToDefault() {
        Init();
        bFinish = false;
    }
    int32_t nBegin;
    int32_t nEnd;
    bool bCancel;
    bool bFinish;
    float fValue;
    uint32_t nOpRet;
};
